/*
 * Keeps a bounded history of printed lines and turns typed characters into commands. Printed text
 * ends up in append, which stores it, moves the view and passes it to the logger. tick handles the
 * toggle first and editing only while open, and render draws upward from the view position that
 * append and tick maintain. Command replies go through print, so they join the same history.
 */
#include "engine/core/Console.h"

#include <cstdio>

#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/core/SavedOptions.h"
#include "engine/graphics/FontGDI.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/input/KivInput.h"
#include "engine/net/NetRole.h"

KIV_REGISTER_CLASS(Console, KivBase, Plain, nullptr);

Console::Console() {
  Logger::logFrom("Console::Console", "Starting Console...");
  Logger::logFrom("Console::Console", " Console started.");
}

Console::~Console() = default;

void Console::print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vprint(format, args);
  va_end(args);
}

void Console::vprint(const char* format, va_list args) {
  append(Kiv::vformat(format, args));
}

void Console::append(const std::string& line) {
  // Must be taken before the push, while the last index is still the old one. An empty history
  // also counts as following (-1 == 0 - 1), so the first line moves the view to 0.
  bool following = viewPosition == static_cast<int32_t>(history.size()) - 1;
  history.push_back(line);
  if (history.size() > MAX_HISTORY) {
    history.pop_front();
    // Dropping the oldest line shifts every index down by one, so a view scrolled back steps down
    // too and stays on the same text.
    if (viewPosition > 0) --viewPosition;
  }
  if (following) viewPosition = static_cast<int32_t>(history.size()) - 1;
  if (kiv != nullptr && kiv->pLogger != nullptr) kiv->pLogger->log("> %s", line.c_str());
}

void Console::printFrom(const std::string& function, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = Kiv::vformat(format, args);
  va_end(args);
  // Without a current role the line is marked as the client's.
  const char* side = currentNetRole != nullptr && currentNetRole->isServer ? "S      " : "     C ";
  std::string line = function + " " + side + " |   " + text;
  if (kiv != nullptr && kiv->pConsole != nullptr)
    kiv->pConsole->append(line);
  else if (kiv != nullptr && kiv->pLogger != nullptr)
    kiv->pLogger->log("> %s", line.c_str());
}

void Console::tick(double, double) {
  KivInput* input = kiv->pKivInput;
  constexpr int kLeftShift = 42, kGrave = 41, kPageUp = 201, kPageDown = 209;
  if (input->isKeyDown(kLeftShift) && input->isKeyNewlyPressed(kGrave)) {
    bOpen = !bOpen;
    // Leaving here keeps characters typed in the toggling frame out of the input line.
    return;
  }
  if (!bOpen) return;
  // Every character typed since the last frame, in order.
  for (const char c : input->typedText) {
    if (c == 13) {
      // Runs from a copy, so a command that changes inputLine cannot alter its own text.
      std::string line = inputLine;
      executeCommand(line);
      inputLine.clear();
    } else if (c == 8) {
      if (!inputLine.empty()) inputLine.pop_back();
    } else if (c != 0) {
      inputLine += c;
    }
  }
  if (input->isKeyDown(kPageUp) && viewPosition > 0)
    --viewPosition;
  else if (input->isKeyDown(kPageDown) && viewPosition < static_cast<int32_t>(history.size()) - 1)
    ++viewPosition;
}

void Console::render() {
  if (!bOpen) return;
  FontGDI* font = kiv->pFontGDI;
  int32_t y = kiv->pKivGraphics->screenHeight - lineHeight - 2;
  // The cursor flips each time getTime advances by 0.125.
  bool cursorShown = static_cast<int64_t>(kiv->getTime() * 8) % 2 == 0;
  font->print(0, y, cursorShown ? "> %s_" : "> %s", inputLine.c_str());
  // The lowest line the history may reach stays put on a taller screen, so more lines fit.
  const int32_t top = kiv->pKivGraphics->fovHeight - lineHeight * maxLines;
  // With both heights 600 and the default line settings, the input line stands at 588 and top is
  // 200, so history lines run from 578 up to 208, 38 in all. A view of -1 draws none.
  for (int32_t i = viewPosition; i >= 0; --i) {
    y -= lineHeight;
    if (y < top) break;
    font->print(8, y, "%s", history[static_cast<size_t>(i)].c_str());
  }
}

void Console::executeCommand(const std::string& line) {
  const char* text = line.c_str();
  int number = 0;
  double real = 0.0;
  // sscanf returns the number of values converted, so "debug 2x" still sets 2, while "debug" alone
  // matches no branch and is answered as unknown.
  if (line == "error") {
    KIV_ERROR("Error requested.");
  } else if (std::sscanf(text, "debug %d", &number) == 1) {
    kiv->debugLevel = number;
  } else if (std::sscanf(text, "fps %lf", &real) == 1) {
    kiv->timer.init(real);  // clamped there, like every other period
  } else if (std::sscanf(text, "fontcache %d", &number) == 1) {
    kiv->pKivGraphics->bEnableFontCache = number != 0;
  } else if (std::sscanf(text, "slomo %lf", &real) == 1) {
    // accepted; slow motion is F10 in debug mode
  } else if (std::sscanf(text, "detail %d", &number) == 1) {
    SavedOptions::setDetailLevel(number);
  } else if (line == "crash") {
    KIV_ERROR("Crash requested.");
  } else if (!line.empty()) {
    print("Unknown command: %s", text);
  }
}
