/*
 * Writes the run's text log and routes lines from the static functions to whichever receiver
 * exists: the engine's Logger if there is one, otherwise the installed sink. The constructor
 * settles the file name, opens the file, writes the opening lines and then the lines held by
 * logWhenOpen. Formatted text for the file ends up in vlog, which drops it when no file is open,
 * so a failed open or saveCrashLog silences the object. The sink pointer and the held lines are
 * shared by the whole process.
 */
#include "engine/core/Logger.h"

#include <strings.h>

#include <cstring>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/DataPath.h"
#include "engine/core/GameVersion.h"
#include "engine/core/Kiv.h"
#include "platform/Fs.h"
#include "platform/Places.h"
#include "platform/Sys.h"

KIV_REGISTER_CLASS(Logger, Logger, Plain, nullptr);

namespace {

// Only a plain file name in the log's folder: a configured path cannot send the log elsewhere.
bool isPlainFileName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find("..") == std::string::npos;
}

// The files of the program itself, which the log must never overwrite, and anything named after them
// (savegames "VQ4Yorn.pro.W...", temporary files). Loose files are found without regard to case.
LogSink* installedSink = nullptr;

// What logWhenOpen holds for the log that is not open yet; a run holds a few lines at most.
constexpr size_t kMaxHeldLines = 32;
// A function's static, built on first use, so lines can be held even while other global objects
// are still being constructed.
std::vector<std::string>& heldLines() {
  static std::vector<std::string> lines;
  return lines;
}

// A name counts as own when it equals a listed one or continues it with a dot, so "vq4yorn.PRO.W1"
// is refused but "VQ4Yorn.profile" is not.
bool isOwnFileName(const std::string& name) {
  static const char* const kOwn[] = {"VQ4Yorn.dat",       "VQ4Yorn.cfg",      "VQ4Yorn.hst",
                                     "VQ4Yorn.pro",       "VQ4Yorn.lck",      "crash.VQ4Yorn.log",
                                     "crash.VQ4Yorn.net", "crash.VQ4Yorn.jpg"};
  for (const char* own : kOwn) {
    size_t n = std::strlen(own);
    if (name.size() >= n && strncasecmp(name.c_str(), own, n) == 0 && (name.size() == n || name[n] == '.'))
      return true;
  }
  return false;
}

}  // namespace

Logger::Logger() {
  logFilename = "VQ4Yorn.log";
  const char* section = classRecord.name.c_str();
  std::string configured = Config::getText(section, "logFilename", "");
  if (!configured.empty() && isPlainFileName(configured) && !isOwnFileName(configured))
    logFilename = configured;
  // Written back even when unchanged, so the configuration shows the name in use and a refused one
  // is replaced.
  Config::writeText(section, "logFilename", logFilename);

  std::string computer = plat::sys::computerName();
  std::string user = plat::sys::userName();
  try {
    file = plat::fs::TextWriter::create(plat::places::outputFolder() + logFilename);
  } catch (const plat::fs::FileException&) {
    // file stays null, and the held lines stay held.
    return;  // the run goes on without a log
  }
  log("Application: %s version %s", "VQ4Yorn", GAME_VERSION);
  log("Executing %s->%s->%s", computer.c_str(), user.c_str(), plat::sys::exePath().c_str());
  log("Log date: %s", plat::sys::localTime("%c").c_str());
  // Passed as an argument, not as the format, so a percent sign in a held line is printed as it
  // stands.
  for (const std::string& line : heldLines()) log("%s", line.c_str());
  heldLines().clear();
}

Logger::~Logger() = default;

void Logger::log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vlog(format, args);
  va_end(args);
}

void Logger::vlog(const char* format, va_list args) {
  if (!file) return;
  file->write(Kiv::vformat(format, args) + "\n");
}

void Logger::flushIfDue() {
  if (file) file->flushIfDue();
}

void Logger::installSink(LogSink* sink) {
  installedSink = sink;
}

void Logger::flushNow() {
  if (kiv != nullptr && kiv->pLogger != nullptr) {
    if (kiv->pLogger->file) kiv->pLogger->file->flush();
  } else if (installedSink != nullptr) {
    installedSink->flush();
  }
}

void Logger::saveCrashLog() {
  // Closed before the copy, so that buffered lines are in it; the null pointer then makes vlog
  // drop later ones.
  file.reset();
  plat::fs::copyFile(plat::places::outputFolder() + logFilename, getDataPath() + "crash.VQ4Yorn.log");
}

void Logger::noteConfigNotSaved() {
  if (kiv != nullptr && kiv->pLogger != nullptr) kiv->pLogger->logConfigNotSaved();
}

void Logger::logConfigNotSaved() {
  if (configNoted) return;
  configNoted = true;
  std::string path = Config::path();
  if (plat::fs::exists(path))
    log("Config::writeText(): Configuration file '%s' cannot be read or replaced: it is left as it is, and "
        "this run's settings are not saved.",
        path.c_str());
  else
    log("Config::writeText(): Configuration file '%s' cannot be created: this run's settings are not saved.",
        path.c_str());
}

void Logger::logWhenOpen(const std::string& function, const std::string& text) {
  if ((kiv != nullptr && kiv->pLogger != nullptr) || installedSink != nullptr) {
    logFrom(function, "%s", text.c_str());
    return;
  }
  // Past 32 held lines a further one is dropped without notice.
  if (heldLines().size() < kMaxHeldLines) heldLines().push_back(function + "(): " + text);
}

void Logger::logFrom(const std::string& function, const char* format, ...) {
  const bool toEngine = kiv != nullptr && kiv->pLogger != nullptr;
  if (!toEngine && installedSink == nullptr) return;
  va_list args;
  va_start(args, format);
  // Formatted once here; the result then travels as a %s argument or as plain text, so percent
  // signs in it are not read again.
  std::string message = Kiv::vformat(format, args);
  va_end(args);
  if (toEngine)
    kiv->pLogger->log("%s(): %s", function.c_str(), message.c_str());
  else
    installedSink->write(function + "(): " + message);
}
