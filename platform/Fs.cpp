#include "platform/Fs.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <mutex>

#include "platform/Clock.h"

namespace plat::fs {

FileException FileException::fromErrno(int err, const std::string& path) {
  switch (err) {
    case ENOENT:
      return {NotFound, path, path + " was not found.", err};
    case EACCES:
    case EPERM:
    case EROFS:
      return {Denied, path, "Access to " + path + " was denied.", err};
    case ETXTBSY:
      return {Sharing, path, "A sharing violation occurred while accessing " + path + ".", err};
    case ENAMETOOLONG:
    case ENOTDIR:
    case EISDIR:
      return {BadPath, path, path + " contains an invalid path.", err};
    case EMFILE:
    case ENFILE:
      return {TooMany, path, "Too many files were open while accessing " + path + ".", err};
    case ENOSPC:
      return {Full, path, "Disk full while accessing " + path + ".", err};
    case EIO:
      return {Io, path, "A hardware I/O error was reported while accessing " + path + ".", err};
    default:
      return {Other, path, "An unknown error occurred while accessing " + path + ".", err};
  }
}

File::~File() {
  if (fd_ >= 0) close(fd_);
}

std::unique_ptr<File> File::openRead(const std::string& name) {
  int fd = open(resolveCase(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FileException::fromErrno(errno, name);
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    throw FileException::fromErrno(EISDIR, name);
  }
  return std::unique_ptr<File>(new File(fd, name));
}

std::unique_ptr<File> File::createWrite(const std::string& name) {
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw FileException::fromErrno(errno, name);
  return std::unique_ptr<File>(new File(fd, name));
}

uint32_t File::read(void* buffer, uint32_t count) {
  uint32_t done = 0;
  auto* p = static_cast<uint8_t*>(buffer);
  while (done < count) {
    ssize_t n = ::read(fd_, p + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<uint32_t>(n);
  }
  return done;
}

void File::write(const void* data, uint32_t count) {
  uint32_t done = 0;
  const auto* p = static_cast<const uint8_t*>(data);
  while (done < count) {
    ssize_t n = ::write(fd_, p + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw FileException::fromErrno(errno, path_);
    done += static_cast<uint32_t>(n);
  }
}

void File::sync() {
  if (fsync(fd_) != 0) throw FileException::fromErrno(errno, path_);
}

void File::seek(uint32_t offset) {
  lseek(fd_, offset, SEEK_SET);
}

uint64_t File::length() const {
  struct stat st {};
  return fstat(fd_, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

// Every live writer, for the flushes before a fork and on a crash signal. A signal handler may
// take no lock that the thread it interrupted could hold, so the registry is a fixed array of
// atomic slots that it reads without one: a slot holds its writer's address, with BUSY set while
// someone works on the buffer (the owner's call, the fork, the crash handler). The owner and the
// fork wait for BUSY to clear, which holds them up only briefly; the handler never waits: a writer
// that is busy when the signal lands (its buffer may be half appended) keeps its waiting lines,
// so in that rare case they are lost, but never written twice or cut.
struct WriterRegistry {
  static constexpr uintptr_t BUSY = 1;
  static constexpr const auto& SIGNALS = TextWriter::CRASH_SIGNALS;
  static_assert(std::atomic<uintptr_t>::is_always_lock_free);
  static_assert(alignof(TextWriter) > BUSY);

  static inline std::atomic<uintptr_t> slots[TextWriter::MAX_WRITERS];
  static inline struct sigaction previous[std::size(SIGNALS)];

  static uintptr_t address(const TextWriter* w) { return reinterpret_cast<uintptr_t>(w); }

  // The slot index; MAX_WRITERS when every slot is taken. The slot starts busy: the writer is not
  // built yet.
  static size_t add() {
    for (size_t i = 0; i < TextWriter::MAX_WRITERS; ++i) {
      uintptr_t empty = 0;
      if (slots[i].compare_exchange_strong(empty, BUSY, std::memory_order_acq_rel)) return i;
    }
    return TextWriter::MAX_WRITERS;
  }

  static void take(const TextWriter* w) {
    uintptr_t idle = address(w);
    while (!slots[w->slot_].compare_exchange_weak(idle, address(w) | BUSY, std::memory_order_acquire)) {
      idle = address(w);
      sched_yield();
    }
  }

  static void give(const TextWriter* w) { slots[w->slot_].store(address(w), std::memory_order_release); }

  // Takes a live writer's slot; false when the slot holds none, or another by the time it is free.
  static bool takeLive(std::atomic<uintptr_t>& slot) {
    const uintptr_t value = slot.load(std::memory_order_acquire) & ~BUSY;
    if (value == 0) return false;
    uintptr_t idle = value;
    while (!slot.compare_exchange_weak(idle, value | BUSY, std::memory_order_acquire)) {
      if ((idle & ~BUSY) != value) return false;
      idle = value;
      sched_yield();
    }
    return true;
  }

  // A child of fork() would write the parent's waiting lines a second time, through the file
  // position they share: they go before it forks. The writers stay held across the fork so that
  // neither side has a buffer in the middle of a change; in the child the other threads are gone,
  // so it frees what they held.
  static inline thread_local uint64_t heldForFork = 0;
  static_assert(TextWriter::MAX_WRITERS <= 64);

  static void beforeFork() {
    heldForFork = 0;
    for (size_t i = 0; i < TextWriter::MAX_WRITERS; ++i) {
      if (!takeLive(slots[i])) continue;
      reinterpret_cast<TextWriter*>(slots[i].load(std::memory_order_relaxed) & ~BUSY)->flushHeld();
      heldForFork |= uint64_t{1} << i;
    }
  }

  static void afterForkInParent() {
    for (size_t i = 0; i < TextWriter::MAX_WRITERS; ++i)
      if ((heldForFork & (uint64_t{1} << i)) != 0) slots[i].fetch_and(~BUSY, std::memory_order_release);
  }

  static void afterForkInChild() {
    for (auto& slot : slots) {
      const uintptr_t value = slot.load(std::memory_order_relaxed);
      slot.store(value == BUSY ? 0 : value & ~BUSY, std::memory_order_relaxed);  // BUSY alone: being made
    }
  }

  // Only async-signal-safe calls: atomics, ::write, sigaction, raise.
  static void onCrashSignal(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    for (auto& slot : slots) {
      uintptr_t idle = slot.load(std::memory_order_acquire);
      if (idle == 0 || (idle & BUSY) != 0 ||
          !slot.compare_exchange_strong(idle, idle | BUSY, std::memory_order_acquire))
        continue;
      reinterpret_cast<TextWriter*>(idle)->writeOut();
      slot.store(idle, std::memory_order_release);
    }
    errno = savedErrno;
    chain(signal, info, context);
  }

  // What the signal did before (a sanitiser's or a fuzzer's report, or the default death) still
  // happens after the flush.
  static void chain(int signal, siginfo_t* info, void* context) {
    size_t i = 0;
    while (SIGNALS[i] != signal) ++i;
    const struct sigaction& before = previous[i];
    if ((before.sa_flags & SA_SIGINFO) != 0 && before.sa_sigaction != nullptr) {
      before.sa_sigaction(signal, info, context);
    } else if (before.sa_handler == SIG_IGN) {
      sigaction(signal, &before, nullptr);
    } else if (before.sa_handler == SIG_DFL || (before.sa_flags & SA_SIGINFO) != 0) {
      // Pending until the handler returns, so the process dies of it and leaves its core.
      sigaction(signal, &before, nullptr);
      raise(signal);
    } else {
      before.sa_handler(signal);
    }
  }

  static void install() {
    pthread_atfork(beforeFork, afterForkInParent, afterForkInChild);
    struct sigaction action {};
    action.sa_sigaction = onCrashSignal;
    // On the sanitiser's alternate stack where it has one, so that a stack overflow is reported.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(SIGNALS); ++i) {
      sigaction(SIGNALS[i], nullptr, &previous[i]);  // known before the handler can run
      sigaction(SIGNALS[i], &action, nullptr);
    }
  }
};

namespace {

// Holds the writer's slot busy for the length of a call.
class Held {
 public:
  explicit Held(const TextWriter* w) : w_(w) { WriterRegistry::take(w_); }
  ~Held() { WriterRegistry::give(w_); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

 private:
  const TextWriter* w_;
};

}  // namespace

std::unique_ptr<TextWriter> TextWriter::create(const std::string& name, Open open, LineEnds ends) {
  static std::once_flag installed;
  std::call_once(installed, WriterRegistry::install);
  const size_t slot = WriterRegistry::add();
  if (slot == MAX_WRITERS) throw FileException::fromErrno(EMFILE, name);
  const int mode = O_WRONLY | O_CREAT | O_CLOEXEC | (open == Open::Append ? O_APPEND : O_TRUNC);
  const int fd = ::open(name.c_str(), mode, 0644);
  if (fd < 0) {
    const int err = errno;
    WriterRegistry::slots[slot].store(0, std::memory_order_release);
    throw FileException::fromErrno(err, name);
  }
  std::unique_ptr<TextWriter> writer(new TextWriter(fd, ends, slot));
  WriterRegistry::give(writer.get());
  return writer;
}

TextWriter::~TextWriter() {
  WriterRegistry::take(this);
  flushHeld();
  WriterRegistry::slots[slot_].store(0, std::memory_order_release);
  ::close(fd_);
}

void TextWriter::write(const std::string& text) {
  Held held(this);
  if (ends_ == LineEnds::Lf) {
    pending_ += text;
  } else {
    for (char c : text) {
      if (c == '\n') pending_ += '\r';
      pending_ += c;
    }
  }
  if (pending_.size() >= BUFFER_BYTES)
    flushHeld();
  else
    flushHeldIfDue();
}

void TextWriter::flushIfDue() {
  Held held(this);
  flushHeldIfDue();
}

void TextWriter::flushHeldIfDue() {
  if (pending_.empty()) return;
  const int64_t now = clock::perfCounter();
  if (flushed_ &&
      static_cast<double>(now - lastFlush_) < FLUSH_SECONDS * static_cast<double>(clock::perfFrequency()))
    return;
  flushHeld();
}

void TextWriter::flush() {
  Held held(this);
  flushHeld();
}

void TextWriter::flushHeld() {
  lastFlush_ = clock::perfCounter();
  flushed_ = true;
  writeOut();
}

// Also the crash handler's: no allocation (clear() keeps the buffer), no lock.
void TextWriter::writeOut() {
  size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // a failed write is not reported: the log is lost, the run goes on
    done += static_cast<size_t>(n);
  }
  pending_.clear();
}

bool copyFile(const std::string& from, const std::string& to) {
  std::vector<uint8_t> data;
  if (!readWholeFile(from, &data)) return false;
  return writeFileAtomic(to, data.data(), data.size());
}

bool renameFile(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0;
}

bool removeFile(const std::string& name) {
  return unlink(name.c_str()) == 0;
}

bool exists(const std::string& name) {
  struct stat st {};
  return stat(name.c_str(), &st) == 0;
}

namespace {

bool pathExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

bool sameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The entry of the folder that matches the part without regard to case; empty when none does.
std::string findInFolder(const std::string& folder, const std::string& part) {
  std::string best;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (sameIgnoringCase(entry, part) && (best.empty() || entry < best)) best = entry;
  }
  return best;
}

}  // namespace

std::string resolveCase(const std::string& name) {
  std::string path = name;
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path.empty() || pathExists(path)) return path;

  std::string resolved = path[0] == '/' ? "/" : "";
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    bool last = end == path.size();
    if (!part.empty()) {
      std::string exact = resolved + part;
      if (!pathExists(exact)) {
        std::string found = findInFolder(resolved, part);
        if (found.empty()) return path;
        exact = resolved + found;
      }
      resolved = exact;
      if (!last) resolved += '/';
    }
    start = end + 1;
  }
  return resolved;
}

bool existsLikeWindows(const std::string& name) {
  return !name.empty() && pathExists(resolveCase(name));
}

bool readWholeFile(const std::string& name, std::vector<uint8_t>* out) {
  int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out->clear();
  uint8_t buf[65536];
  bool ok = true;
  while (true) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    out->insert(out->end(), buf, buf + n);
  }
  close(fd);
  return ok;
}

namespace {

BeforeRenameHook beforeRename = nullptr;

}  // namespace

void setBeforeRenameHookForTests(BeforeRenameHook hook) {
  beforeRename = hook;
}

namespace {

// Where a write to the name lands: a symbolic link is followed to the file it names (which may not
// exist yet), so that replacing the file keeps the link. Empty, with *error set, for a loop.
std::string followLinks(const std::string& name, int* error) {
  std::string path = name;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) return path;  // changed under us: as it is
    std::string next(target.data(), static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    if (next[0] != '/' && slash != std::string::npos) next = path.substr(0, slash + 1) + next;
    path = next;
  }
  *error = ELOOP;
  return {};
}

const char kTemporaryMark[] = ".tmp";

std::string temporaryName(const std::string& target, pid_t pid) {
  return target + kTemporaryMark + std::to_string(pid);
}

// Temporary files of this target that a writer left when it was killed before its rename: their
// names end in the id of a process that is gone. A live writer's file is left alone.
void removeLeftTemporaries(const std::string& target) {
  size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string prefix = target.substr(folder.size()) + kTemporaryMark;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) continue;
    std::string digits = entry.substr(prefix.size());
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    pid_t pid = static_cast<pid_t>(std::stol(digits));
    if (pid == getpid() || pid <= 0 || kill(pid, 0) == 0 || errno != ESRCH) continue;
    unlink((folder + entry).c_str());
  }
}

}  // namespace

bool writeFileAtomic(const std::string& name, const void* data, size_t size, int* error) {
  int err = 0;
  std::string target = followLinks(name, &err);
  if (err == 0) {
    // The rename needs only the folder's permission; a file that the writer may not change stays.
    int probe = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (probe >= 0)
      close(probe);
    else if (errno != ENOENT)
      err = errno;
  }
  if (err != 0) {
    if (error != nullptr) *error = err;
    return false;
  }
  removeLeftTemporaries(target);
  std::string tmp = temporaryName(target, getpid());
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error != nullptr) *error = errno;
    return false;
  }
  struct stat old {};
  if (stat(target.c_str(), &old) == 0)
    fchmod(fd, old.st_mode & 07777);  // the replacement keeps the permissions
  const auto* p = static_cast<const uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, p + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (err == 0 && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && beforeRename != nullptr) err = beforeRename(tmp);
  if (err == 0 && rename(tmp.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) unlink(tmp.c_str());
  if (error != nullptr) *error = err;
  return err == 0;
}

bool canCreateFilesIn(const std::string& folder, int* error) {
  const std::string dir = folder.empty() ? "." : folder;
  int fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    const std::string name = dir + "/.VQ4Yorn-write-test" + std::to_string(getpid());
    fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) unlink(name.c_str());
  }
  if (fd < 0) {
    *error = errno;
    return false;
  }
  close(fd);
  return true;
}

LockResult holdLockForProcess(const std::string& name, int* error, int* holder) {
  // A player who may not write the lock file (made by another user) can still lock it.
  int fd = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
  const bool writable = fd >= 0;
  if (fd < 0) fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (error != nullptr) *error = errno;
    return LockResult::Unavailable;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    if (holder != nullptr) {
      char text[16] = {};
      const ssize_t n = pread(fd, text, sizeof text - 1, 0);
      *holder = n > 0 ? std::atoi(text) : 0;
      if (*holder < 0) *holder = 0;
    }
    close(fd);
    if (error != nullptr) *error = err;
    return err == EWOULDBLOCK ? LockResult::InUse : LockResult::Unavailable;
  }
  if (writable && ftruncate(fd, 0) == 0) {
    // Without its id the lock holds all the same: a second start is told of the folder, not the process.
    const std::string pid = std::to_string(getpid()) + "\n";
    [[maybe_unused]] const ssize_t written = pwrite(fd, pid.data(), pid.size(), 0);
  }
  // The descriptor stays open to the end: the system drops the lock however the process ends.
  return LockResult::Held;
}

}  // namespace plat::fs
