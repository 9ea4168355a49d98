// The engine's text console: the lines that the rest of the system prints to it, oldest first, each
// also logged as "> %s", and a command line. Left Shift with the grave key opens and closes it;
// while open it takes one typed character a frame, Enter runs the line, Page Up and Page Down move
// the view a line a frame. Network and game-flow code prints through printFrom, which puts the
// function and the side of the session before the text.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <deque>
#include <string>

#include "engine/core/ErrorManager.h"
#include "engine/core/KivBase.h"

class Console : public KivBase {
  KIV_DECLARE_CLASS()

 public:
  // The history keeps the newest lines only, so that a long run cannot grow it without bound.
  static constexpr size_t MAX_HISTORY = 2000;

  Console();
  ~Console() override;

  // The keys of this frame; both arguments are ignored.
  void tick(double time, double frameTime) override;
  // With the debug text printer over the finished frame, only while open.
  void render() override;
  // One command line: "error", "debug %d", "fps %lf", "fontcache %d", "slomo %lf", "detail %d",
  // "crash", in that order; anything else that is not empty is answered "Unknown command: %s".
  virtual void executeCommand(const std::string& line);

  void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void vprint(const char* format, va_list args);

  // "%s %s |   %s": the function, "S      " while a server role runs or "     C " otherwise, the
  // text; on the engine's console, or straight to the log when there is none.
  static void printFrom(const std::string& function, const char* format, ...)
      __attribute__((format(printf, 2, 3)));

  const std::deque<std::string>& getHistory() const { return history; }
  // Index into the history of the line shown just above the input line; -1 while it is empty.
  int32_t getViewPosition() const { return viewPosition; }

  std::string inputLine;
  bool bOpen = false;
  int32_t maxLines = 40;
  int32_t lineHeight = 10;

 private:
  void append(const std::string& line);

  std::deque<std::string> history;
  int32_t viewPosition = -1;
};

// Prints under the name of the function it stands in.
#define KIV_PRINT(...) Console::printFrom(KIV_FUNCTION, __VA_ARGS__)
