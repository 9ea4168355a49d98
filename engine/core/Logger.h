// The run's text log: one line per message, through a buffer that reaches the file a few times a
// second and at once on the fatal path and at exit; the source of the crash log. A program without
// the engine (the services) logs through a sink of its own instead.
#pragma once

#include <cstdarg>
#include <memory>
#include <string>

#include "engine/core/RuntimeClass.h"

namespace plat::fs {
class TextWriter;
}

// Where the lines of a program without the engine go. One is installed at a time.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void write(const std::string& line) = 0;  // one line, without its end
  virtual void flush() = 0;
};

class Logger : public RuntimeObject {
  KIV_DECLARE_CLASS()

 public:
  Logger();
  ~Logger() override;

  void log(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void vlog(const char* format, va_list args);
  // Closes the log and copies it to the data folder as the crash log; nothing is logged after it.
  void saveCrashLog();

  const std::string& getFileName() const { return logFilename; }
  // The frame calls it, so that the last lines of a quiet spell reach the file soon.
  void flushIfDue();

  // Lines go to the sink when there is no engine; null removes it.
  static void installSink(LogSink* sink);
  // What waits in the engine's log or the sink reaches its file now (the fatal path, tests).
  static void flushNow();

  // Once per log: the configuration file could not be read or written, so this run's settings are
  // not saved. Through the engine's logger when there is one.
  static void noteConfigNotSaved();

  // A line of the start-up from before the engine's log opens (the command line, the saved files
  // that the game-wide object reads before the engine exists): held, and written right after the
  // log's first lines; at once when the log or a sink is there already.
  static void logWhenOpen(const std::string& function, const std::string& text);

  // "%s(): %s" with the function name and the formatted message, through the engine's logger
  // when there is one.
  static void logFrom(const std::string& function, const char* format, ...)
      __attribute__((format(printf, 2, 3)));

 private:
  void logConfigNotSaved();

  std::string logFilename;
  std::unique_ptr<plat::fs::TextWriter> file;
  bool configNoted = false;
};

// Logs under the name of the function it stands in.
#define KIV_LOG(...) Logger::logFrom(KIV_FUNCTION, __VA_ARGS__)
