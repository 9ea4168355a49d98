// The file area: binary files that raise a file exception on failure (as the old class library's
// files did), the log's text writer, whole-file copies and safe replacement of a file.
#pragma once

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace plat::fs {

struct FileException : std::runtime_error {
  enum Cause { NotFound, BadPath, TooMany, Denied, Sharing, Io, Full, Other };
  FileException(Cause cause, const std::string& path, const std::string& message, int error = 0)
      : std::runtime_error(message), cause(cause), path(path), error(error) {}
  Cause cause;
  std::string path;
  int error;  // the errno value

  // The exception for an errno value, with its message ("%s was not found." and the like).
  static FileException fromErrno(int err, const std::string& path);
};

class File {
 public:
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Resolves the name as resolveCase does; throws FileException naming the file as given.
  static std::unique_ptr<File> openRead(const std::string& name);
  static std::unique_ptr<File> createWrite(const std::string& name);  // truncates; throws FileException

  uint32_t read(void* buffer, uint32_t count);   // bytes read; short at the end of the file
  void write(const void* data, uint32_t count);  // throws FileException
  void sync();                                   // to the disk; throws FileException
  void seek(uint32_t offset);
  uint64_t length() const;
  uint32_t length32() const { return static_cast<uint32_t>(length()); }
  const std::string& path() const { return path_; }

 private:
  File(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_;
  std::string path_;
};

// A text log: writes go through a buffer that reaches the file at most a few times a second
// (FLUSH_SECONDS after the last time it did, or when BUFFER_BYTES wait), so that a flood of lines
// costs few system calls; flush() sends the rest at once, as the destructor, a fork and a crash
// signal do (CRASH_SIGNALS, taken when the first writer opens; what each did before still
// follows). "\n" is written as "\r\n" unless the file is opened with plain line ends. A writer
// serves one thread at a time.
class TextWriter {
 public:
  static constexpr double FLUSH_SECONDS = 0.25;
  static constexpr size_t BUFFER_BYTES = 64 * 1024;
  static constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
  enum class Open { Truncate, Append };
  enum class LineEnds { Crlf, Lf };
  static constexpr size_t MAX_WRITERS = 64;
  // Throws FileException (TooMany when MAX_WRITERS are open).
  static std::unique_ptr<TextWriter> create(const std::string& name, Open open = Open::Truncate,
                                            LineEnds ends = LineEnds::Crlf);
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  void write(const std::string& text);
  // Sends what waits when FLUSH_SECONDS have passed since the last flush; the owner's loop calls
  // it so that a last line does not wait for the next one.
  void flushIfDue();
  void flush();

 private:
  friend struct WriterRegistry;
  TextWriter(int fd, LineEnds ends, size_t slot) : fd_(fd), ends_(ends), slot_(slot) {}
  // With the writer's registry slot held:
  void flushHeldIfDue();
  void flushHeld();
  void writeOut();
  int fd_;
  LineEnds ends_;
  size_t slot_;  // in the registry of live writers
  std::string pending_;
  int64_t lastFlush_ = 0;
  bool flushed_ = false;
};

bool copyFile(const std::string& from, const std::string& to);    // replaces `to`
bool renameFile(const std::string& from, const std::string& to);  // replaces `to` at once
bool removeFile(const std::string& name);
bool exists(const std::string& name);

// Loose data files are named as on the old platform: a backslash separates like "/", each part of the
// path matches without regard to (ASCII) case. The exact spelling wins; among several that differ
// only in case, the first in byte order. A name that matches nothing comes back with "/" only.
std::string resolveCase(const std::string& name);
// True when the resolved name is a file or a folder.
bool existsLikeWindows(const std::string& name);
bool readWholeFile(const std::string& name, std::vector<uint8_t>* out);

// Writes to a temporary file in the same folder, syncs it and renames it over `name`, so that a
// failure at any point leaves the old file as it was. A replaced file keeps its permissions; a file
// that the writer may not change is left as it is; a symbolic link is written through to its
// target. Temporary files of the same name that a killed writer left are removed. On failure
// *error holds the errno value.
bool writeFileAtomic(const std::string& name, const void* data, size_t size, int* error = nullptr);
// Tests only: runs between the synced temporary file and the rename; an errno value it returns
// fails the write at that point. Null removes it.
using BeforeRenameHook = int (*)(const std::string& temporaryName);
void setBeforeRenameHookForTests(BeforeRenameHook hook);

// Whether a file can be made in the folder: one is made and removed again (an unnamed one where the
// file system allows, so that none is left behind); false with *error (an errno value).
bool canCreateFilesIn(const std::string& folder, int* error);

// An exclusive lock on the file (made when missing) for the rest of the process's life: InUse when
// another process holds it, Unavailable (with *error) when the file cannot be opened or locked.
// The holder writes its process id into the file where it may; when the lock is in use, *holder
// takes the id that the file names (0 when it names none).
enum class LockResult { Held, InUse, Unavailable };
LockResult holdLockForProcess(const std::string& name, int* error = nullptr, int* holder = nullptr);

}  // namespace plat::fs
