#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "app/CkivDX8frameworkApp.h"
#include "app/Global.h"
#include "app/ResourceList.h"
#include "engine/core/FileManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/MemoryIniFile.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/RuntimeClass.h"
#include "engine/core/RuntimeClassManager.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/Skin.h"
#include "engine/graphics/SkinMosaic.h"
#include "engine/graphics/Texture.h"
#include "engine/screen/ContextManager.h"
#include "support/TestEngine.h"

TEST(Global, TwoClassesWithOneNameAreFatalOnceTheEngineExists) {
  TempDir dir;
  EXPECT_EXIT(
      {
        if (chdir(dir.path().c_str()) != 0) std::abort();
        setenv("U3_APP_DATA_PATH", dir.path().c_str(), 1);
        new RuntimeClass("Kiv", nullptr, nullptr);  // a second record named like the engine root's
        global = new Global();
        global->init();
      },
      testing::ExitedWithCode(255),
      "Error: Assertion failed\\.\n Statement: !m->bBadClasses\n Function: Global::init\\(\\)\n File: "
      "Global\n");
  EXPECT_NE(
      readWhole(dir.path() + "/crash.VQ4Yorn.log").find("ErrorManager::error(): Error: Assertion failed."),
      std::string::npos);
}

TEST(Global, StartUpShowsTheWindowLoadsTheTexturesAndBuildsTheScreenStack) {
  TempDir dir;
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  setenv("U3_APP_DATA_PATH", dir.path().c_str(), 1);
  std::filesystem::create_symlink(VQ4_DATA_ARCHIVE, dir.path() + "/VQ4Yorn.dat");
  plat::Window* window = plat::Window::createMain("VQ4YornGlobalTest", true);
  global = new Global();
  global->init();
  EXPECT_TRUE(window->isShown());
  EXPECT_TRUE(kiv->pFileManager->bUsingWad);
  ASSERT_NE(kiv, nullptr);
  ASSERT_NE(global->pContextManager, nullptr);
  EXPECT_NE(global->pContextManager->top(), nullptr);

  ResourceManager* rm = kiv->pResourceManager;
  for (int i = 0; i < kTextureResourceCount; ++i) {
    const TextureResource& r = kTextureResources[i];
    auto* texture = dynamic_cast<Texture*>(rm->find(r.name, false));
    ASSERT_NE(texture, nullptr) << r.name;
    EXPECT_EQ(rm->find(std::string(r.name) + ":0", false) != nullptr, r.registerSkins) << r.name;
  }
  auto* bar = dynamic_cast<Texture*>(rm->find("progressBar", true));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(rm->find("progressBar:1", true), bar->getSkin(1));
  auto* hud = static_cast<Skin*>(rm->find("hud:0", true));
  EXPECT_FLOAT_EQ(hud->origin.x, -hud->width / 2);  // anchored top left
  EXPECT_FLOAT_EQ(hud->origin.y, hud->height / 2);
  auto* gloves = static_cast<Skin*>(rm->find("bossClothesGloves_0:1", true));
  EXPECT_FLOAT_EQ(gloves->origin.x, 0.0f);
  EXPECT_FLOAT_EQ(gloves->origin.y, 0.0f);
  EXPECT_NE(dynamic_cast<SkinMosaic*>(static_cast<Skin*>(rm->find("logo:0", true))), nullptr);
  std::string log = readWhole(dir.path() + "/VQ4Yorn.log");
  size_t loading = log.find("Global::loadStuff(): Loading resources...\r\n");
  EXPECT_LT(loading, log.find("Texture::Texture(): Loading texture 'system/progressbar.tga'..."));
  EXPECT_LT(log.find("Texture::Texture(): Loading texture 'system/progressbar.tga'..."),
            log.find("Texture::Texture(): Loading texture 'system/osstudios.tga'..."));

  // The five fonts from their glyph textures; widths as the glyph tables of the data set give them.
  auto width = [](const char* ini, int skin) {
    return MemoryIniFile(Kiv::format("system/%s.tga.ini", ini)).getInt(Kiv::format("Skin %d", skin), "width");
  };
  const FontQuad* tiny = global->pFontTiny;
  const FontQuad* outline = global->pFontSmallOutline;
  const FontQuad* large = global->pFontLarge;
  EXPECT_EQ(rm->find("fontTiny", true), tiny);
  EXPECT_EQ(rm->find("fontSmall", true), global->pFontSmall);
  EXPECT_EQ(rm->find("fontSmallOutline", true), outline);
  EXPECT_EQ(rm->find("fontMedium", true), global->pFontMedium);
  EXPECT_EQ(rm->find("fontLarge", true), large);
  EXPECT_EQ(tiny->measure("A", false).width, width("font-tiny", 'A' - 33));
  EXPECT_EQ(tiny->measure("\xe9", false).width, width("font-tiny", 0xE9 - 33));  // a glyph of its own
  EXPECT_EQ(tiny->charData[0xE9].pAccentQuad, nullptr);
  EXPECT_EQ(outline->measure("Ab \xe9", false).width, width("font-small-outline", 'A') - 1 +
                                                          width("font-small-outline", 'b') - 1 + 3 +
                                                          width("font-small-outline", 'e'));
  EXPECT_EQ(global->pFontMedium->measure("\x01\x02", true).width,
            width("font-medium", 1) + width("font-medium", 2));
  EXPECT_EQ(large->measure("H\xe9lo\x99", false).width,  // across the three textures, the mark in the last
            width("font-large-1", 'H') + width("font-large-2", 'e' - 75) + width("font-large-2", 'l' - 75) +
                width("font-large-2", 'o' - 75) + width("font-large-3", 153 - 121) + 4);
  EXPECT_EQ(global->pFontSmall->charData[0xE9].accentY,
            static_cast<int>(global->pFontSmall->getCharSize(180).height) - 4 + 1);
  EXPECT_TRUE(global->pFontSmall->bCacheFillWhite);
  EXPECT_FALSE(outline->bCacheFillWhite);
  EXPECT_FALSE(large->bCacheEnabled);
  EXPECT_EQ(large->spaceWidth, 16);

  kiv->runFrame(global->pContextManager);
  EXPECT_FALSE(global->pContextManager->bQuit);
  delete global;
  global = nullptr;
  EXPECT_EQ(kiv, nullptr);
  unsetenv("U3_APP_DATA_PATH");
  ASSERT_EQ(chdir(cwd), 0);
}

TEST(Global, StartingWithoutTheArchiveIsFatal) {
  TempDir dir;
  EXPECT_EXIT(
      {
        if (chdir(dir.path().c_str()) != 0) std::abort();
        setenv("U3_APP_DATA_PATH", dir.path().c_str(), 1);
        global = new Global();
        global->init();
      },
      testing::ExitedWithCode(255), "File 'VQ4Yorn.dat' does not exist\\.");
}

TEST(CkivDX8frameworkApp, AnExceptionEscapingAFrameIsFatal) {
  TestEngine engine;
  struct Throwing : Context {
    void tickContents(double, double) override { throw std::runtime_error("boom"); }
  };
  EXPECT_EXIT(
      {
        global->pContextManager = new ContextManager();
        global->pContextManager->push(new Throwing());
        CkivDX8frameworkApp app;
        app.OnIdle(0);
      },
      testing::ExitedWithCode(255),
      "Error: Unhandled exception: boom\n Function: CkivDX8frameworkApp::OnIdle\\(\\)\n File: "
      "kivDX8framework\n");
}
