/*
 * Stamps log lines with the UTC time and appends them to one file, or sends them to standard error
 * while that file is not open. write() checks the size limit before each line and has moveOn()
 * shift the numbered files and start an empty one through open(). The mutex guards the file and
 * its byte count; moveOn() takes no lock itself, so its caller must hold it.
 */
#include "tools/common/ServiceLog.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/Backend.h"
#include "platform/Fs.h"

ServiceLog::ServiceLog(const std::string& path, uint64_t maxBytes, int olderFiles)
    : path(path), maxBytes(maxBytes), olderFiles(olderFiles) {
  plat::markDisplayUnavailable();
  open(true);
  // Installed last, so that the first line routed here finds the file open or already known to
  // have failed.
  Logger::installSink(this);
}

void ServiceLog::open(bool append) {
  try {
    file = plat::fs::TextWriter::create(
        path, append ? plat::fs::TextWriter::Open::Append : plat::fs::TextWriter::Open::Truncate,
        plat::fs::TextWriter::LineEnds::Lf);
  } catch (const plat::fs::FileException& e) {
    std::fprintf(stderr, "%s Cannot open the log: %s Lines go to standard error.\n", timeText().c_str(),
                 e.what());
    return;
  }
  std::error_code error;
  const uintmax_t size = append ? std::filesystem::file_size(path, error) : 0;
  bytes = error ? 0 : size;
}

void ServiceLog::moveOn() {
  file->flush();
  file.reset();
  const auto numbered = [this](int n) { return path + "." + std::to_string(n); };
  // With 4 older files, .3 becomes .4, then .2 becomes .3 and .1 becomes .2. With 0 nothing is
  // renamed, and open(false) empties the old file.
  if (olderFiles > 0) {
    // Each rename replaces what had the number, so the oldest goes with the first.
    for (int n = olderFiles - 1; n >= 1; --n) plat::fs::renameFile(numbered(n), numbered(n + 1));
    plat::fs::renameFile(path, numbered(1));
  }
  open(false);
}

ServiceLog::~ServiceLog() {
  Logger::installSink(nullptr);
}

std::string ServiceLog::timeText() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char text[40];
  const size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
  std::snprintf(text + n, sizeof text - n, ".%03dZ", static_cast<int>(ms));
  return text;
}

void ServiceLog::write(const std::string& line) {
  const std::string stamped = timeText() + " " + line + "\n";
  std::lock_guard<std::mutex> lock(mutex);
  // An empty file takes a line of whatever length, since moving on would gain it no room.
  if (file && bytes > 0 && bytes + stamped.size() > maxBytes) moveOn();
  if (file) {
    file->write(stamped);
    bytes += stamped.size();
  } else {
    std::fputs(stamped.c_str(), stderr);
  }
}

void ServiceLog::flushIfDue() {
  std::lock_guard<std::mutex> lock(mutex);
  if (file) file->flushIfDue();
}

void ServiceLog::flush() {
  std::lock_guard<std::mutex> lock(mutex);
  if (file) file->flush();
  std::fflush(stderr);
}
