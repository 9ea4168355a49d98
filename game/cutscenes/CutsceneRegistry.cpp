#include "game/cutscenes/CutsceneRegistry.h"

#include <map>
#include <vector>

#include "engine/core/ErrorManager.h"

namespace {

// Made on first use: registrations run in static initialisers of any order.
std::map<std::string, std::vector<CutsceneRegistry::Factory>>& factories() {
  static std::map<std::string, std::vector<CutsceneRegistry::Factory>> byName;
  return byName;
}

}  // namespace

void CutsceneRegistry::add(const char* className, Factory factory) {
  factories()[className].push_back(factory);
}

CutsceneRegistry::Factory CutsceneRegistry::find(const std::string& className) {
  auto it = factories().find(className);
  if (it == factories().end() || it->second.empty()) return nullptr;
  // Too early to stop the program when the second one registers; the first use tells.
  if (it->second.size() > 1) KIV_ERROR("Scene '%s' is registered twice.", className.c_str());
  return it->second.front();
}

CutsceneRegistry::Factory CutsceneRegistry::replace(const std::string& className, Factory factory) {
  std::vector<Factory>& slot = factories()[className];
  Factory previous = slot.empty() ? nullptr : slot.front();
  slot.clear();
  if (factory != nullptr) slot.push_back(factory);
  return previous;
}
