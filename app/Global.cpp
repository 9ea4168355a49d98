#include "app/Global.h"

#include "app/ResourceList.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/FileManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/RuntimeClassManager.h"
#include "engine/core/SavedOptions.h"
#include "engine/graphics/FontQuad.h"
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
  SavedOptions::link(&detailLevel, &bShowFPS, &maxFrameRate);
}

Global::~Global() {
  // The session first: its roles say goodbye to their peers.
  delete pNetManager;
  pNetManager = nullptr;
  delete pContextManager;
  pContextManager = nullptr;
  delete pBlankScreen;
  pBlankScreen = nullptr;
  delete pResourceNode;  // with every resource, the fonts among them
  pResourceNode = nullptr;
  pFontTiny = pFontSmall = pFontSmallOutline = pFontMedium = pFontLarge = nullptr;
  NetConnection::deinitWSA();
  delete kiv;
  kiv = nullptr;
  SavedOptions::link(nullptr, nullptr, nullptr);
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
  buildFonts();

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

struct FontRecipe {
  const char* name;
  FontQuad* Global::*field;
  struct GlyphTexture {
    const char* name;
    int32_t firstCode;
  } textures[3];
  int32_t textureCount;
  int32_t spaceWidth, defaultSpacing, accentDropUpper, accentDropLower;
  bool bCacheFillWhite, bCacheEnabled;
  bool bComposites;
};

// The tiny font has no accented letters (its drops are never set).
const FontRecipe kFonts[] = {
    {"fontTiny", &Global::pFontTiny, {{"fontTinyTex", 33}}, 1, 3, 1, 0, 0, true, true, false},
    {"fontSmall", &Global::pFontSmall, {{"fontSmallTex", 0}}, 1, 3, 1, 2, 4, true, true, true},
    {"fontSmallOutline",
     &Global::pFontSmallOutline,
     {{"fontSmallOutlineTex", 0}},
     1,
     3,
     -1,
     3,
     5,
     false,
     true,
     true},
    {"fontMedium", &Global::pFontMedium, {{"fontMediumTex", 0}}, 1, 6, 0, 3, 5, true, true, true},
    {"fontLarge",
     &Global::pFontLarge,
     {{"fontLargeTex1", 0}, {"fontLargeTex2", 75}, {"fontLargeTex3", 121}},
     3,
     16,
     1,
     5,
     11,
     false,
     false,
     true},
};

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

void Global::buildFonts() {
  for (const FontRecipe& r : kFonts) {
    auto* font = new FontQuad();
    font->spaceWidth = r.spaceWidth;
    font->defaultSpacing = r.defaultSpacing;
    font->accentDropUpper = r.accentDropUpper;
    font->accentDropLower = r.accentDropLower;
    font->bCacheFillWhite = r.bCacheFillWhite;
    font->bCacheEnabled = r.bCacheEnabled;
    for (int32_t i = 0; i < r.textureCount; ++i)
      font->addTexture(static_cast<Texture*>(kiv->pResourceManager->find(r.textures[i].name, true)),
                       r.textures[i].firstCode);
    if (r.bComposites) font->setupCompositeChars();
    addResource(r.name, font);
    this->*r.field = font;
  }
}
