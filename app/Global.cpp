#include "app/Global.h"

#include "app/ResourceList.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/FileManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/RuntimeClassManager.h"
#include "engine/graphics/Skin.h"
#include "engine/graphics/Texture.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetRole.h"
#include "engine/net/Server.h"
#include "engine/net/SessionManager.h"
#include "engine/screen/ContextManager.h"
#include "platform/App.h"
#include "platform/Clock.h"
#include "platform/Sys.h"

Global* global = nullptr;

Global::Global()
    : profileManager(*this), netRole(currentNetRole), server(hostingServer), pNetManager(currentSessionManager) {
  SavedSettings::running = this;
  ProfileManager::running = &profileManager;
}

Global::~Global() {
  // The session first: its roles say goodbye to their peers.
  delete pNetManager;
  pNetManager = nullptr;
  delete pContextManager;
  pContextManager = nullptr;
  delete pBlankScreen;
  pBlankScreen = nullptr;
  delete pResourceNode;
  pResourceNode = nullptr;
  NetConnection::deinitWSA();
  delete kiv;
  kiv = nullptr;
  ProfileManager::running = nullptr;
  SavedSettings::running = nullptr;
  // The profiles, then the settings with this run's play time, are saved as the members go.
}

void Global::init() {
  RuntimeClassManager* m = RuntimeClassManager::getInstance();
  m->sortClasses();
  new Kiv();
  NetConnection::initWSA();
  KIV_ASSERT_AS(!m->bBadClasses, "!m->bBadClasses");

  pResourceNode = new KivBase();
  if (plat::Window* w = plat::mainWindow()) w->show();

  kiv->pFileManager->useWad("VQ4Yorn.dat");
  loadStuff();

  plat::sys::crtSrand(plat::clock::tickMs());
  pContextManager = new ContextManager();

  auto* blank = new Context();
  blank->clearColour = 0xFF000000;
  pBlankScreen = blank;
  pContextManager->push(blank);
}

void Global::addResource(const std::string& name, KivBase* object) {
  pResourceNode->addLast(object);
  kiv->pResourceManager->addResource(name, object, true);
}

void Global::addTexture(const std::string& name, Texture* texture) {
  addResource(name, texture);
  for (int32_t i = 0; i < texture->getSkinCount(); ++i)
    kiv->pResourceManager->addResource(Kiv::format("%s:%d", name.c_str(), i), texture->getSkin(i), false);
}

namespace {

void loadTexture(Global* g, const TextureResource& r) {
  auto* texture = new Texture(r.file, r.flags, 0);
  if (r.registerSkins)
    g->addTexture(r.name, texture);
  else
    g->addResource(r.name, texture);
  for (int i = 0; i < r.anchorCount; ++i) {
    const TextureResource::Anchor& a = r.anchors[i];
    for (int32_t s = 0; s < texture->getSkinCount(); ++s) {
      if (a.skin != TextureResource::kEverySkin && a.skin != s) continue;
      Skin* skin = texture->getSkin(s);
      if (a.code == TextureResource::kResetOrigin)
        skin->origin = {0, 0, 0};
      else
        skin->setAnchor(a.code);
    }
  }
}

}  // namespace

void Global::loadStuff() {
  Logger::logFrom("Global::loadStuff", "Loading resources...");
  // The bar's own texture first, so that its registration's progress frame can draw it.
  loadTexture(this, kProgressBarTexture);
  for (int i = 0; i < kTextureResourceCount; ++i) loadTexture(this, kTextureResources[i]);
}
