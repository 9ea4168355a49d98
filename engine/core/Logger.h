// The run's text log: one line per message, flushed at once so that it is complete up to the
// last line when the process ends abruptly; the source of the crash log.
#pragma once

#include <cstdarg>
#include <memory>
#include <string>

#include "engine/core/RuntimeClass.h"

namespace plat::fs {
class TextWriter;
}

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

  // Once per log: the configuration file could not be read or written, so this run's settings are
  // not saved. Through the engine's logger when there is one.
  static void noteConfigNotSaved();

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
