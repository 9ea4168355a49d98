#include "platform/Sys.h"

#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <strings.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/sysinfo.h>
#include <sys/un.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/App.h"
#include "platform/Backend.h"
#include "platform/Places.h"

extern char** environ;

namespace plat::sys {

namespace {

std::string baseNameOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string withoutExtension(const std::string& name) {
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string readLink(const std::string& path) {
  char buf[PATH_MAX];
  ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
  if (n < 0) return {};
  buf[n] = 0;
  return buf;
}

// The abstract socket address under which a running copy listens for close requests. It is named
// from the user and the window title, like the window lookup by title that it stands in for, and
// from the executable's name, which the running-copy check also goes by: copies under other names
// (the tests' copies among them) each get an address of their own instead of failing to bind. The
// name is compared without case there, so it is lowered here.
sockaddr_un closeRequestAddress(const std::string& title, socklen_t* len) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string exe = exeBaseName();
  std::transform(exe.begin(), exe.end(), exe.begin(), [](unsigned char c) { return std::tolower(c); });
  // One channel per data folder, whose lock lets only one copy use it: a stop request reaches the
  // copy that uses the requester's folder, never one beside it in another process namespace.
  std::error_code ec;
  const std::string folder = std::filesystem::absolute(places::dataFolder(), ec).lexically_normal().string();
  char folderKey[17];
  std::snprintf(folderKey, sizeof folderKey, "%016zx", std::hash<std::string>()(folder));
  std::string name = "VQ4-close:" + std::to_string(geteuid()) + ":" + folderKey + ":" + exe + ":" + title;
  if (name.size() > sizeof addr.sun_path - 2) name.resize(sizeof addr.sun_path - 2);
  std::memcpy(addr.sun_path + 1, name.data(), name.size());  // sun_path[0] = 0: abstract namespace
  *len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return addr;
}

int listenFd = -1;
volatile std::sig_atomic_t terminationRequested = 0;

void onTerminationSignal(int) {
  terminationRequested = 1;
}

uint32_t crtState = 1;
int64_t fixedCrtTime = 0;
bool testRandom = false;  // a fixed sequence in place of the kernel's source
uint64_t testRandomState = 0;

// An exited process that its parent has not reaped yet (Z) or that is being removed (X) still has its
// /proc entry, but it runs no more. The state follows the command name, which may hold ")" itself.
bool isDead(const std::string& procDir) {
  std::ifstream statFile(procDir + "/stat");
  std::string stat;
  if (!std::getline(statFile, stat)) return true;  // gone since the folder was listed
  size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return false;
  char state = stat[close + 2];
  return state == 'Z' || state == 'X';
}

// The effective user id from the process's status ("Uid:" real, effective, saved, file system).
bool effectiveUserOf(const std::string& procDir, uint32_t* uid) {
  std::ifstream status(procDir + "/status");
  std::string line;
  while (std::getline(status, line)) {
    unsigned long real = 0, effective = 0;
    if (std::sscanf(line.c_str(), "Uid: %lu %lu", &real, &effective) == 2) {
      *uid = static_cast<uint32_t>(effective);
      return true;
    }
  }
  return false;
}

const std::vector<ProcessEntry>* testProcesses = nullptr;

uint64_t saturate32(uint64_t v) {
  return v > 0xFFFFFFFFull ? 0xFFFFFFFFull : v;
}

}  // namespace

std::string exePath() {
  return readLink("/proc/self/exe");
}

std::string exeBaseName() {
  return withoutExtension(baseNameOf(exePath()));
}

std::vector<ProcessEntry> listProcesses(bool* listOk) {
  if (testProcesses != nullptr) {
    *listOk = true;
    return *testProcesses;
  }
  std::vector<ProcessEntry> list;
  DIR* proc = opendir("/proc");
  *listOk = proc != nullptr;
  if (proc == nullptr) return list;
  while (dirent* e = readdir(proc)) {
    if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
    const std::string dir = std::string("/proc/") + e->d_name;
    if (isDead(dir)) continue;
    ProcessEntry entry;
    entry.pid = std::atoi(e->d_name);
    if (!effectiveUserOf(dir, &entry.uid)) continue;  // gone since the folder was listed
    std::string exe = readLink(dir + "/exe");
    if (!exe.empty()) {
      const std::string deleted = " (deleted)";
      if (exe.size() > deleted.size() &&
          exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
        exe.resize(exe.size() - deleted.size());
      entry.name = withoutExtension(baseNameOf(exe));
    } else {
      // Processes of other users hide their executable; their short command name is all there is.
      std::ifstream comm(dir + "/comm");
      if (!std::getline(comm, entry.name)) continue;
      entry.commandNameOnly = true;
    }
    list.push_back(std::move(entry));
  }
  closedir(proc);
  return list;
}

std::vector<int> processesNamed(const std::string& baseName, uint32_t uid, bool* listOk) {
  std::vector<int> pids;
  const std::string shortName = baseName.substr(0, 15);
  for (const ProcessEntry& p : listProcesses(listOk)) {
    const std::string& wanted = p.commandNameOnly ? shortName : baseName;
    if (p.uid == uid && strcasecmp(p.name.c_str(), wanted.c_str()) == 0) pids.push_back(p.pid);
  }
  return pids;
}

void setProcessListForTests(const std::vector<ProcessEntry>* list) {
  testProcesses = list;
}

bool requestCloseOfWindowTitled(const std::string& title) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  socklen_t len;
  sockaddr_un addr = closeRequestAddress(title, &len);
  bool sent = connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 && write(fd, "C", 1) == 1;
  close(fd);
  return sent;
}

void listenForCloseRequests(const std::string& title) {
  struct sigaction action {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  if (listenFd >= 0) return;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  socklen_t len;
  sockaddr_un addr = closeRequestAddress(title, &len);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(fd, 4) != 0) {
    close(fd);
    return;
  }
  listenFd = fd;
}

void stopListeningForCloseRequests() {
  if (listenFd >= 0) close(listenFd);
  listenFd = -1;
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);
}

bool takeCloseRequest() {
  bool any = terminationRequested != 0;
  terminationRequested = 0;
  if (listenFd < 0) return any;
  while (true) {
    int c = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) break;
    close(c);
    any = true;
  }
  return any;
}

std::string computerName() {
  char buf[256] = {};
  if (gethostname(buf, sizeof buf - 1) != 0) return {};
  return buf;
}

std::string userName() {
  if (passwd* pw = getpwuid(geteuid()); pw != nullptr && pw->pw_name != nullptr) return pw->pw_name;
  return getEnv("USER");
}

std::string getEnv(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? std::string() : std::string(v);
}

OsVersion osVersion() {
  OsVersion v;
  utsname u{};
  if (uname(&u) == 0) {
    std::sscanf(u.release, "%u.%u.%u", &v.major, &v.minor, &v.build);
    v.csd = std::string(u.sysname) + " " + u.release;
  }
  return v;
}

MemoryStatus memoryStatus() {
  MemoryStatus m;
  struct sysinfo si {};
  if (sysinfo(&si) != 0) return m;
  uint64_t unit = si.mem_unit;
  uint64_t total = si.totalram * unit;
  uint64_t avail = (si.freeram + si.bufferram) * unit;
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  uint64_t kb;
  std::string rest;
  while (meminfo >> key >> kb) {
    std::getline(meminfo, rest);
    if (key == "MemAvailable:") avail = kb * 1024;
  }
  m.loadPercent = total == 0 ? 0 : static_cast<uint32_t>(100 - avail * 100 / total);
  m.totalPhys = saturate32(total);
  m.availPhys = saturate32(avail);
  m.totalPage = saturate32(total + si.totalswap * unit);
  m.availPage = saturate32(avail + si.freeswap * unit);
  m.totalVirt = 0x7FFE0000ull;  // the user address space of a 32-bit process
  m.availVirt = 0x7FFE0000ull;
  return m;
}

std::string browserUrl(const std::string& urlOrPath) {
  std::string url = urlOrPath;
  auto hasScheme = [&](const char* s) { return strncasecmp(url.c_str(), s, std::strlen(s)) == 0; };
  if (hasScheme("http://") || hasScheme("https://") || hasScheme("file://")) return url;
  if (url.find("://") != std::string::npos || url.find(':') != std::string::npos) return {};
  std::string path = url;
  if (path.rfind("./", 0) == 0) path = path.substr(2);
  if (path.empty()) return {};
  if (path[0] != '/') {
    const std::string folder = places::documentFolder();
    if (folder.empty()) return {};
    path = folder + path;
  }
  return "file://" + path;
}

bool openUrl(const std::string& urlOrPath) {
  const std::string url = browserUrl(urlOrPath);
  if (url.empty()) return false;
  if (browserToLog()) {
    std::fprintf(stderr, "Browser: %s\n", url.c_str());
    std::fflush(stderr);
    return true;
  }
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  pid_t pid;
  return posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) == 0;
}

void messageBox(Window* owner, const std::string& text1252, const std::string& title, Icon icon) {
  if (!unattended()) {
    if (owner != nullptr) owner->leaveFullScreen();
    Uint32 flags = icon == Icon::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING;
    SDL_Window* w = owner != nullptr ? static_cast<SDL_Window*>(owner->nativeHandle()) : nullptr;
    if (SDL_ShowSimpleMessageBox(flags, from1252ToUtf8(title).c_str(), from1252ToUtf8(text1252).c_str(), w) ==
        0)
      return;
  }
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text1252.c_str());
  std::fflush(stderr);
}

void terminate(int code) {
  std::_Exit(code);
}

std::string localTime(const char* strftimeFormat) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (localtime_r(&now, &tm) == nullptr) return {};
  char buf[128];
  size_t n = std::strftime(buf, sizeof buf, strftimeFormat, &tm);
  return std::string(buf, n);
}

int crtRand() {
  crtState = crtState * 214013u + 2531011u;
  return static_cast<int>((crtState >> 16) & 0x7FFF);
}

void crtSrand(uint32_t seed) {
  crtState = seed;
}

int64_t crtTime() {
  return fixedCrtTime != 0 ? fixedCrtTime : static_cast<int64_t>(std::time(nullptr));
}

void setCrtTimeForTests(int64_t seconds) {
  fixedCrtTime = seconds;
}

uint32_t secureRandom32() {
  if (testRandom) {
    // splitmix64
    uint64_t z = (testRandomState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>(z ^ (z >> 31));
  }
  uint32_t value = 0;
  auto* p = reinterpret_cast<uint8_t*>(&value);
  size_t done = 0;
  while (done < sizeof value) {
    ssize_t n = getrandom(p + done, sizeof value - done, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Without a random source (a kernel older than getrandom) the clock and the process are left.
      uint64_t mix =
          static_cast<uint64_t>(time(nullptr)) * 6364136223846793005ull + static_cast<uint64_t>(getpid());
      return static_cast<uint32_t>(mix ^ (mix >> 32));
    }
    done += static_cast<size_t>(n);
  }
  return value;
}

void setSecureRandomSeedForTests(uint64_t seed) {
  testRandom = seed != 0;
  testRandomState = seed;
}

namespace {

// Code points of 0x80-0x9F in Windows-1252; 0 where the code page leaves a byte undefined.
constexpr uint16_t k80[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                              0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                              0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                              0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The Windows-1252 byte of a code point; 0 when the code page has none.
uint8_t byteOf1252(uint32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<uint8_t>(cp);
  for (size_t i = 0; i < std::size(k80); ++i)
    if (k80[i] != 0 && k80[i] == cp) return static_cast<uint8_t>(0x80 + i);
  return 0;
}

}  // namespace

std::string utf8To1252(const std::string& text, char unknown) {
  std::string out;
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = p + text.size();
  while (p < end) {
    // One code point: its lead byte says how many continuation bytes follow; a sequence that is not
    // well formed (cut short, overlong, a surrogate, past U+10FFFF) counts as one unknown character.
    const unsigned char lead = *p;
    const int more = lead < 0x80             ? 0
                     : (lead & 0xE0) == 0xC0 ? 1
                     : (lead & 0xF0) == 0xE0 ? 2
                     : (lead & 0xF8) == 0xF0 ? 3
                                             : -1;
    uint32_t cp = more == 0 ? lead : more == 1 ? lead & 0x1Fu : more == 2 ? lead & 0x0Fu : lead & 0x07u;
    bool good = more >= 0 && end - p > more;
    for (int i = 1; good && i <= more; ++i) {
      good = (p[i] & 0xC0) == 0x80;
      cp = cp << 6 | (p[i] & 0x3Fu);
    }
    static constexpr uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
    good = good && cp >= kLeast[more] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    p += good ? more + 1 : 1;
    const uint8_t b = good ? byteOf1252(cp) : 0;
    if (b != 0 || (good && cp == 0))
      out += static_cast<char>(b);
    else if (unknown != 0)
      out += unknown;
  }
  return out;
}

std::string from1252ToUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    uint32_t cp = c;
    if (c >= 0x80 && c < 0xA0) cp = k80[c - 0x80] != 0 ? k80[c - 0x80] : '?';
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

}  // namespace plat::sys
