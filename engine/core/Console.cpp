#include "engine/core/Console.h"

#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/net/NetRole.h"

KIV_REGISTER_CLASS(Console, KivBase, Plain, nullptr);

Console::Console() {
  Logger::logFrom("Console::Console", "Starting Console...");
  Logger::logFrom("Console::Console", " Console started.");
}

Console::~Console() = default;

void Console::print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vprint(format, args);
  va_end(args);
}

void Console::vprint(const char* format, va_list args) {
  append(Kiv::vformat(format, args));
}

void Console::append(const std::string& line) {
  bool following = viewPosition == static_cast<int32_t>(history.size()) - 1;
  history.push_back(line);
  if (history.size() > MAX_HISTORY) {
    history.pop_front();
    if (viewPosition > 0) --viewPosition;
  }
  if (following) viewPosition = static_cast<int32_t>(history.size()) - 1;
  if (kiv != nullptr && kiv->pLogger != nullptr) kiv->pLogger->log("> %s", line.c_str());
}

void Console::printFrom(const std::string& function, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = Kiv::vformat(format, args);
  va_end(args);
  const char* side = currentNetRole != nullptr && currentNetRole->isServer ? "S      " : "     C ";
  std::string line = function + " " + side + " |   " + text;
  if (kiv != nullptr && kiv->pConsole != nullptr)
    kiv->pConsole->append(line);
  else if (kiv != nullptr && kiv->pLogger != nullptr)
    kiv->pLogger->log("> %s", line.c_str());
}
