#include "engine/core/ErrorManager.h"

#include <cstdarg>
#include <cstdio>

#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "platform/App.h"
#include "platform/Backend.h"
#include "platform/Sys.h"

KIV_REGISTER_CLASS(ErrorManager, ErrorManager, Plain, nullptr);

namespace {

ErrorManager::TestHook testHook = nullptr;
int fatalDepth = 0;

}  // namespace

ErrorManager::ErrorManager() {
  Logger::logFrom("ErrorManager::ErrorManager", "Starting...");
  Logger::logFrom("ErrorManager::ErrorManager", "Started.");
}

ErrorManager::~ErrorManager() = default;

void ErrorManager::setTestHook(TestHook hook) {
  testHook = hook;
}

void ErrorManager::error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = Kiv::vformat(format, args);
  va_end(args);
  if (testHook) testHook(message);

  // A fatal error raised while the crash evidence is being taken skips straight to the report.
  if (++fatalDepth == 1 && kiv != nullptr) kiv->saveCrashScreenshot();

  // On disk before the box, which may wait for a player who never comes.
  Logger::logFrom("ErrorManager::error", "%s", message.c_str());
  Logger::flushNow();
  plat::sys::messageBox(plat::mainWindow(), message, "Error", plat::sys::Icon::Error);
  Logger::logFrom("ErrorManager::error", "Forced exit.");
  Logger::flushNow();
  if (kiv != nullptr && kiv->pLogger != nullptr) kiv->pLogger->saveCrashLog();
  plat::sys::terminate(-1);
}

void ErrorManager::setupError(const std::string& message) {
  if (testHook) testHook(message);
  Logger::logFrom("ErrorManager::setupError", "%s", message.c_str());
  Logger::flushNow();
  // A player who started the game from a terminal reads it there too.
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  if (!plat::unattended())
    plat::sys::messageBox(plat::mainWindow(), message, "VQ4Yorn", plat::sys::Icon::Error);
  Logger::logFrom("ErrorManager::setupError", "Exit.");
  Logger::flushNow();
  plat::sys::terminate(1);
}

std::string hresultToString(plat::Result r) {
  if (!plat::failed(r)) return "S_OK";
  char buf[1100];
  std::snprintf(buf, sizeof buf, "%s (0x%08x)", plat::errorText(r), static_cast<unsigned>(r));
  return buf;
}

namespace kivdetail {

std::string functionName(const char* pretty) {
  std::string s(pretty);
  // The parameter list opens at the first '(' outside template brackets.
  int depth = 0;
  size_t open = std::string::npos;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '<') ++depth;
    if (c == '>') --depth;
    if (c == '(' && depth == 0) {
      open = i;
      break;
    }
  }
  if (open == std::string::npos) return s;
  depth = 0;
  size_t start = 0;
  for (size_t i = open; i-- > 0;) {
    char c = s[i];
    if (c == '>') ++depth;
    if (c == '<') --depth;
    if ((c == ' ' || c == '*' || c == '&') && depth == 0) {
      start = i + 1;
      break;
    }
  }
  return s.substr(start, open - start);
}

std::string sourceName(const char* file) {
  // The folder a source was kept in when the texts were fixed; the first match wins.
  static const std::pair<const char*, const char*> kFolders[] = {
      {"engine/core/RPC", "game"},
      {"engine/core/RpcCall", "game"},
      {"engine/core/RuntimeClass", "game"},
      {"engine/net/", "game"},
      {"engine/screen/", "game"},
      {"game/frontend/Language", "language"},
      {"engine/", "engine"},
      {"game/", "game"},
  };
  std::string path(file);
  // An object that a compiler cache made from a path relative to its build folder.
  while (path.rfind("../", 0) == 0 || path.rfind("./", 0) == 0) path.erase(0, path.find('/') + 1);
  size_t slash = path.find_last_of('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = base.find_last_of('.');
  if (dot != std::string::npos) base.resize(dot);
  for (const auto& [prefix, folder] : kFolders)
    if (path.rfind(prefix, 0) == 0) return std::string(folder) + "\\" + base;
  return base;
}

void failStatement(const std::string& errorText, const char* statement, const std::string& function,
                   const std::string& source, int line) {
  ErrorManager::error("Error: %s\n Statement: %s\n Function: %s()\n File: %s\n Line: %d", errorText.c_str(),
                      statement, function.c_str(), source.c_str(), line);
}

void failExplicit(const std::string& function, const std::string& source, int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = Kiv::vformat(format, args);
  va_end(args);
  ErrorManager::error("Error: %s\n Function: %s()\n File: %s\n Line: %d", message.c_str(), function.c_str(),
                      source.c_str(), line);
}

}  // namespace kivdetail
