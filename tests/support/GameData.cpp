#include "support/GameData.h"

#include "app/Global.h"
#include "engine/core/FileManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/KivBase.h"
#include "engine/core/ResourceManager.h"

void loadGameData() {
  if (kiv->pResourceManager->find("progressBar", false) != nullptr) return;
  kiv->pFileManager->useWad(VQ4_DATA_ARCHIVE);
  if (global->pResourceNode == nullptr) global->pResourceNode = new KivBase();
  // Everything start-up loads, as it loads it, without its progress frames and the menu music.
  global->loadStuff(false);
  global->buildFonts(false);
}
