/*
 * Maps names to objects and draws a loading bar as they are registered. The bar needs a total
 * before loading ends, so the count is read from the configuration at construction and corrected
 * at destruction for the next run.
 */
#include "engine/core/ResourceManager.h"

#include <memory>

#include "engine/core/Config.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/graphics/HudBar.h"
#include "engine/graphics/Texture.h"
#include "engine/screen/Context.h"

KIV_REGISTER_CLASS(ResourceManager, ResourceManager, Plain, nullptr);

ResourceManager::ResourceManager() {
  KIV_LOG("Starting...");
  totalLoaded = Config::readInt(classRecord.name, "totalLoaded", 100);
  KIV_LOG("Started.");
}

ResourceManager::~ResourceManager() {
  int32_t entries = static_cast<int32_t>(map.size());
  // A partial load would store too small a total, so the count is written only after a complete
  // one, and only when it differs.
  if (bLoadedAll && entries != totalLoaded) {
    KIV_LOG("Note! 'totalLoaded' adjusted to match number of loaded resources.");
    totalLoaded = entries;
    Config::writeInt(classRecord.name, "totalLoaded", totalLoaded);
  }
  KIV_LOG("Destroying %d resources.", totalLoaded);
}

void ResourceManager::addResource(const std::string& name, KivBase* object, bool bShowProgress) {
  KIV_ASSERT_AS(map.find(name) == map.end(), "!map.Lookup(key,(void*&)result)");
  // Stored before the progress is drawn, so "progressBar" itself can be the first resource
  // registered with progress shown.
  map[name] = object;
  ++progressCount;
  if (bShowProgress) showProgress();
}

KivBase* ResourceManager::find(const std::string& name, bool required) {
  auto it = map.find(name);
  if (it != map.end()) return it->second;
  if (required) KIV_ERROR("Could not find resource '%s'.", name.c_str());
  return nullptr;
}

KivBase* ResourceManager::findKind(const std::string& name, const RuntimeClass* kind) {
  KivBase* object = find(name, true);
  // This check is what makes the static_cast in get() valid.
  if (!object->getRuntimeClass()->isKindOf(kind))
    KIV_ERROR("Resource '%s' is not a %s.", name.c_str(), kind->name.c_str());
  return object;
}

void ResourceManager::showProgress() {
  auto* texture = static_cast<Texture*>(find("progressBar", true));
  if (progressCount > totalLoaded)
    KIV_LOG("Warning! Loaded resources (%d) exceed maximum (%d)", progressCount, totalLoaded);
  auto screen = std::make_unique<Context>();
  screen->clearColour = 0xFF000000;
  auto* bar = new HudBar(texture, 0, 1);
  // 25 of 100 gives 0.25; past the expected total the value exceeds 1, after the warning above.
  bar->setValue(static_cast<float>(progressCount) / static_cast<float>(totalLoaded));
  screen->addLast(bar);
  kiv->runFrame(screen.get());
}
