// The log of a service (the master server, the web host), which runs without the game's engine:
// every KIV_LOG of the program, appended to the service's file with the time at the head of each
// line, so that a restart keeps what came before it. Past a size the file moves to "<name>.1"
// (and the older ones one number up, the oldest dropped), so that a flood of requests costs a
// bounded part of the disk. One lives for the whole of main(); while it does, fatal errors and
// message boxes go to it and to standard error, never to a window.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/Logger.h"

namespace plat::fs {
class TextWriter;
}

class ServiceLog : public LogSink {
 public:
  static constexpr uint64_t MAX_BYTES = 64ull << 20;
  static constexpr int OLDER_FILES = 4;

  // Lines go to standard error when the file cannot be opened (isOpen() says so).
  explicit ServiceLog(const std::string& path, uint64_t maxBytes = MAX_BYTES, int olderFiles = OLDER_FILES);
  ~ServiceLog() override;
  ServiceLog(const ServiceLog&) = delete;
  ServiceLog& operator=(const ServiceLog&) = delete;

  bool isOpen() const { return file != nullptr; }
  // The service's loop calls it, so that the last lines of a quiet spell reach the file soon.
  void flushIfDue();

  // "2026-12-25T10:11:12.345Z": UTC, to the millisecond.
  static std::string timeText();

  void write(const std::string& line) override;
  void flush() override;

 private:
  void open(bool append);
  void moveOn();

  std::string path;
  uint64_t maxBytes;
  int olderFiles;
  uint64_t bytes = 0;  // in the file now, as far as this process knows
  // Services may log from more than one thread (the web host's server and its main loop).
  std::mutex mutex;
  std::unique_ptr<plat::fs::TextWriter> file;
};
