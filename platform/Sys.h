// The system area: the running executable, other processes, the machine and its user, message
// boxes, web pages, the old run-time library's random generator and the process exit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {
class Window;
}

namespace plat::sys {

std::string exePath();      // full path of the running executable
std::string exeBaseName();  // its file name without folder and extension

// A live process: its id, its effective user and its executable's base name without extension, or,
// where the executable is hidden (another user's process), the system's short command name.
struct ProcessEntry {
  int pid = 0;
  uint32_t uid = 0;
  std::string name;
  bool commandNameOnly = false;  // the name is the command name, cut to 15 characters
};
// The live processes of the system; exited ones that wait to be reaped are left out. `listOk` is
// false when the process list cannot be read.
std::vector<ProcessEntry> listProcesses(bool* listOk);
// The ids of the live processes of the user whose executable has the given base name, compared
// without regard to case.
std::vector<int> processesNamed(const std::string& baseName, uint32_t uid, bool* listOk);
// Tests only: the list that listProcesses gives in place of the system's; null gives it back.
void setProcessListForTests(const std::vector<ProcessEntry>* list);

// The cross-process close request: a running copy listens under its window title, and another
// process can ask it to close. request... returns true when a running copy took the request. While
// it listens, the system's termination signals (SIGTERM, SIGINT) are close requests too.
bool requestCloseOfWindowTitled(const std::string& title);
void listenForCloseRequests(const std::string& title);
void stopListeningForCloseRequests();
bool takeCloseRequest();  // true once for every request that arrived since the last call

std::string computerName();
std::string userName();
std::string getEnv(const char* name);  // empty when not set

struct OsVersion {
  uint32_t major = 0, minor = 0, build = 0, platformId = 0;
  std::string csd;
};
OsVersion osVersion();

struct MemoryStatus {
  uint32_t loadPercent = 0;
  uint64_t totalPhys = 0, availPhys = 0, totalPage = 0, availPage = 0, totalVirt = 0, availVirt = 0;
};
MemoryStatus memoryStatus();  // each count saturated at 0xFFFFFFFF, as a 32-bit process saw it

// What the browser is given for an http, https or file URL, or a path: a relative path is a file
// of the documentation's folder (beside the executable, or the installed share folder), given as
// an absolute file URL. Empty for any other scheme.
std::string browserUrl(const std::string& urlOrPath);
// Opens browserUrl's URL in the user's browser, the opener started without a shell and the URL
// one argument of it; false when refused or when the opener cannot start. With PLAT_BROWSER=log
// the URL goes to standard error instead.
bool openUrl(const std::string& urlOrPath);

enum class Icon { Error, Warning };
// A modal box owned by the window. Unattended runs write the text to standard error instead.
void messageBox(Window* owner, const std::string& text1252, const std::string& title, Icon icon);

[[noreturn]] void terminate(int code);  // ends the process at once, no destructors

std::string localTime(const char* strftimeFormat);  // empty when formatting fails

// The old run-time library's generator: 0 to 32767, seed x 214013 + 2531011.
int crtRand();
void crtSrand(uint32_t seed);
// The run-time library's clock: seconds since 1970. Tests can fix it (0 gives the real clock back).
int64_t crtTime();
void setCrtTimeForTests(int64_t seconds);

// 32 bits from the operating system's random source, for ids that a peer must not guess.
uint32_t secureRandom32();
// A run that must repeat exactly (a fuzz target) takes a fixed sequence from the seed instead; 0
// gives the random source back.
void setSecureRandomSeedForTests(uint64_t seed);

std::string from1252ToUtf8(const std::string& text);
// UTF-8 (what the system's text input and file names use) into Windows-1252 (the game's text); a
// character that the code page lacks, or a malformed sequence, becomes `unknown`, or is left out
// when that is 0.
std::string utf8To1252(const std::string& text, char unknown = '?');

}  // namespace plat::sys
