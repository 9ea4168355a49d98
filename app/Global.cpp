#include "app/Global.h"

#include <algorithm>
#include <cstring>

#include "app/ResourceList.h"
#include "engine/audio/KivAudio.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundStream.h"
#include "engine/core/Config.h"
#include "engine/core/Console.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/FileManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/RuntimeClassManager.h"
#include "engine/core/SavedOptions.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/Skin.h"
#include "engine/graphics/Texture.h"
#include "engine/input/KivInput.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetRole.h"
#include "engine/net/Server.h"
#include "engine/net/SessionManager.h"
#include "engine/screen/ContextManager.h"
#include "game/frontend/ContextAutoConfigure.h"
#include "game/frontend/ContextStarfield.h"
#include "game/frontend/Language.h"
#include "game/session/ContextNetManager.h"
#include "game/weapons/SnowFall.h"
#include "platform/App.h"
#include "platform/Clock.h"
#include "platform/Sys.h"

Global* global = nullptr;

Global::Global()
    : profileManager(*this),
      pQuitConfirm(quitConfirmScreen),
      netRole(currentNetRole),
      server(hostingServer),
      pNetManager(currentSessionManager) {
  SavedOptions::link(&detailLevel, &bShowFPS, &maxFrameRate, &keyFire);
  SavedSettings::running = this;
  ProfileManager::running = &profileManager;
  GameGlobal::running = this;
}

// Every step in the order of start-up, reversed; what was never made is skipped. The profiles and
// then the settings (with this run's play time) are saved as the members go, after the engine.
Global::~Global() {
  // The session first (it deletes the server): its roles say goodbye to their peers.
  delete pNetManager;
  pNetManager = nullptr;
  delete server;
  server = nullptr;
  // A screen that deletes itself when popped and is still stacked at the end goes with the stack.
  for (BasicLink* s = pContextManager != nullptr ? pContextManager->pFirst : nullptr; s != nullptr;) {
    BasicLink* next = s->pNext;
    if (static_cast<Context*>(s)->bDeleteWhenPopped) delete s;
    s = next;
  }
  delete pQuitConfirm;
  pQuitConfirm = nullptr;
  ContextStarfield::running = nullptr;
  delete pStarfield;
  pStarfield = nullptr;
  delete pSnowBackground;
  pSnowBackground = nullptr;
  delete pBlankScreen;
  pBlankScreen = nullptr;
  delete pContextManager;
  pContextManager = nullptr;
  delete pResourceNode;  // with every resource, the fonts among them
  pResourceNode = nullptr;
  pFontTiny = pFontSmall = pFontSmallOutline = pFontMedium = pFontLarge = nullptr;
  delete pLanguage;
  pLanguage = nullptr;
  NetConnection::deinitWSA();
  delete kiv;
  kiv = nullptr;
  exitURL.clear();
  SavedOptions::link(nullptr, nullptr, nullptr);
  GameGlobal::running = nullptr;
  ProfileManager::running = nullptr;
  SavedSettings::running = nullptr;
}

void Global::init() {
  RuntimeClassManager* m = RuntimeClassManager::getInstance();
  m->sortClasses();
  new Kiv();
  NetConnection::initWSA();
  KIV_ASSERT_AS(!m->bBadClasses, "!m->bBadClasses");
  if (!kiv->bNotDebug)
    for (const RuntimeClass* c : m->classArray) kiv->pConsole->print("%d: %s", c->id, c->name.c_str());

  pLanguage = new Language();
  pResourceNode = new KivBase();
  if (plat::Window* w = plat::mainWindow()) w->show();

  kiv->pFileManager->useWad("VQ4Yorn.dat");
  loadStuff();
  buildFonts();

  plat::sys::crtSrand(plat::clock::tickMs());
  applySettings();
  pContextManager = new ContextManager();

  // Only the built-in languages can be set; a configured one beyond them is brought back and kept.
  kiv->defaultLanguage = std::clamp(kiv->defaultLanguage, 0, Language::LANGUAGE_MAX - 1);
  Config::writeInt(Kiv::classRecord.name, "defaultLanguage", kiv->defaultLanguage);
  pLanguage->setCurrentLanguage(kiv->defaultLanguage);

  pStarfield = new ContextStarfield();
  ContextStarfield::running = pStarfield;
  pSnowBackground = new Context();
  pSnowBackground->addLast(new SnowFall(pSnowBackground->pCamera, 1.0f));

  // Until the menus exist, the first screen shows their background.
  auto* blank = new Context();
  blank->pBefore = pStarfield;
  blank->pAfter = pSnowBackground;
  pBlankScreen = blank;
  pContextManager->push(blank);
  // The graphics self-test comes last, so it is the top on the first frame.
  pContextManager->push(new ContextAutoConfigure());
}

void Global::applySettings() {
  KivGraphics* g = kiv->pKivGraphics;
  kiv->saveSettings();
  g->bBilinearFilter = bBilinearFilter;
  g->bUseVSync = bVSync;
  kiv->timer.init(1.0 / maxFrameRate);
  kiv->pKivAudio->setSampleVolume(soundVolume / 24.0);
  kiv->pKivAudio->setMusicVolume(musicVolume / 24.0);

  bool changed = g->bFullScreen != bFullScreen;
  g->bFullScreen = bFullScreen;
  static constexpr int32_t kModeSizes[4][2] = {{320, 240}, {640, 480}, {800, 600}, {1024, 768}};
  const int32_t* size = kModeSizes[std::clamp(videoMode, 0, 3)];
  changed = changed || g->screenWidth != size[0] || g->screenHeight != size[1];
  g->screenWidth = size[0];
  g->screenHeight = size[1];

  static constexpr int kFrequencies[3] = {11025, 22050, 44100};
  kiv->pKivAudio->saveSettings(kFrequencies[std::clamp(audioQuality, 0, 2)]);
  kiv->pKivInput->sensitivity = 0.5 + 0.25 * sensitivity;

  if (changed) {
    kiv->objects.forEach(callOnApplicationFocusLost);
    g->release();
    g->allocateDXobjects();
    kiv->objects.forEach(callOnApplicationFocusGained);
  } else {
    g->setGlobalRenderState();
  }
}

void Global::callOnApplicationFocusLost(KivBase* object) {
  object->onApplicationFocusLost();
}

void Global::callOnApplicationFocusGained(KivBase* object) {
  object->onApplicationFocusGained();
}

std::string Global::formatInteger(int value) const {
  return pLanguage->formatInteger(value);
}

uint32_t Global::randomColor() {
  int k = plat::sys::crtRand() % 6 + 1;
  uint32_t colour = 0xFF000000;
  for (int channel = 0; channel < 3; ++channel) {  // red, green, blue
    uint32_t v = (k & (1 << channel)) ? 255u : 32u * static_cast<uint32_t>(plat::sys::crtRand() % 5);
    colour |= v << (16 - 8 * channel);
  }
  return colour;
}

NetSettings Global::netSettings() {
  return ContextNetManager::roleSettings(*this, &profileManager);
}

void Global::addResource(const std::string& name, KivBase* object, bool showProgress) {
  pResourceNode->addLast(object);
  kiv->pResourceManager->addResource(name, object, showProgress);
}

void Global::addTexture(const std::string& name, Texture* texture, bool showProgress) {
  addResource(name, texture, showProgress);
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

void loadTexture(Global* g, const TextureResource& r, bool showProgress) {
  auto* texture = new Texture(r.file, r.flags, 0);
  if (r.registerSkins)
    g->addTexture(r.name, texture, showProgress);
  else
    g->addResource(r.name, texture, showProgress);
  r.applyAnchors(texture);
}

void loadSound(Global* g, const SoundResource& r, bool showProgress) {
  auto* sound = new Sound(r.file, r.flags, r.maxPlaybacks);
  g->addResource(r.name, sound, showProgress);
  sound->minReplayInterval = r.minReplayInterval;
}

}  // namespace

void Global::loadStuff(bool showProgress) {
  Logger::logFrom("Global::loadStuff", "Loading resources...");
  // The bar's own texture first, so that its registration's progress frame can draw it.
  loadTexture(this, kProgressBarTexture, showProgress);
  for (int i = 0; i < kMusicResourceCount; ++i) {
    const MusicResource& r = kMusicResources[i];
    addResource(r.name, new SoundStream(r.file, r.flags), showProgress);
    if (showProgress && std::strcmp(r.name, "musicMenu") == 0)  // it plays through the rest of the loading
      kiv->pKivAudio->playMusic(static_cast<SoundStream*>(kiv->pResourceManager->find(r.name, true)));
  }
  for (int i = 0; i < kJingleResourceCount; ++i) loadSound(this, kJingleResources[i], showProgress);
  for (int i = 0; i < kTextureResourceCount; ++i) loadTexture(this, kTextureResources[i], showProgress);
  for (int i = 0; i < kSoundResourceCount; ++i) loadSound(this, kSoundResources[i], showProgress);
}

void Global::buildFonts(bool showProgress) {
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
    addResource(r.name, font, showProgress);
    this->*r.field = font;
  }
}
