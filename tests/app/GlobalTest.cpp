/*
 * Tests the Global object: its whole start-up against the real data archive, the ways a start can
 * fail, and then settings, number format, menu colours, host settings and option pages one by one.
 * The process-wide pointers `global` and `kiv` are the shared state. The full start builds and
 * deletes them itself, while most other tests find them set once a TestEngine or FrontEnd stands.
 * Starts that end the process run inside EXPECT_EXIT, in a child process, so that the parent can
 * afterwards read the files they left.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/CkivDX8frameworkApp.h"
#include "app/Global.h"
#include "app/ResourceList.h"
#include "engine/audio/KivAudio.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundStream.h"
#include "engine/core/Console.h"
#include "engine/core/FileManager.h"
#include "engine/core/GameVersion.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/core/MemoryIniFile.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/RuntimeClass.h"
#include "engine/core/RuntimeClassManager.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/Skin.h"
#include "engine/graphics/SkinMosaic.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TimedText.h"
#include "engine/input/KivInput.h"
#include "engine/screen/ContextManager.h"
#include "game/core/ProfileManager.h"
#include "game/frontend/ContextAutoConfigure.h"
#include "game/frontend/ContextIntro.h"
#include "game/frontend/ContextLogo.h"
#include "game/frontend/ContextMainMenu.h"
#include "game/frontend/ContextStarfield.h"
#include "game/frontend/Language.h"
#include "game/frontend/MenuButtonChangeContext.h"
#include "game/frontend/MenuButtonClose.h"
#include "game/frontend/MenuItem.h"
#include "game/frontend/MenuKeyBinding.h"
#include "game/frontend/MenuNumber.h"
#include "game/frontend/MenuToggle.h"
#include "game/frontend/MenuWindow.h"
#include "game/weapons/SnowFall.h"
#include "game/weapons/Starfield.h"
#include "platform/Audio.h"
#include "platform/Sys.h"
#include "support/FrontEnd.h"
#include "support/GameData.h"
#include "support/GraphicsFixture.h"
#include "support/InputState.h"
#include "support/TestEngine.h"

TEST(Global, TwoClassesWithOneNameAreFatalOnceTheEngineExists) {
  TempDir dir;
  // The child process keeps the changed folder, the environment variable and the extra class
  // record away from the other tests. The record has to be made before init, which asserts that no
  // clash of names was noted.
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
  // The child wrote its crash log to the folder named by the variable, which outlives it, so the
  // parent can check it here.
  EXPECT_NE(
      readWhole(dir.path() + "/crash.VQ4Yorn.log").find("ErrorManager::error(): Error: Assertion failed."),
      std::string::npos);
}

// In debug mode, with a language configured beyond the built-in ones.
TEST(Global, StartUpShowsTheWindowLoadsEveryResourceAndBuildsTheScreenStack) {
  TempDir dir;
  char cwd[4096];
  // The working folder belongs to the whole process. It is saved here and put back at the end, or
  // later tests would run in this test's folder.
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  setenv("U3_APP_DATA_PATH", dir.path().c_str(), 1);
  // The start looks for the archive in the working folder, so a link there is enough and the
  // archive need not be copied.
  std::filesystem::create_symlink(VQ4_DATA_ARCHIVE, dir.path() + "/VQ4Yorn.dat");
  // The debug code is asked from the engine, as debug mode depends on the two matching. Language 7
  // is out of range and must come back as 0 further down.
  std::ofstream(dir.path() + "/VQ4Yorn.cfg", std::ios::binary)
      << Kiv::format("[Kiv]\r\ndebugCode=%d\r\ndefaultLanguage=7\r\n", Kiv::debugAccessCode());
  plat::Window* window = plat::Window::createMain("VQ4YornGlobalTest", true);
  global = new Global();
  global->init();
  EXPECT_TRUE(window->isShown());
  EXPECT_TRUE(kiv->pFileManager->bUsingWad);
  ASSERT_NE(kiv, nullptr);
  ASSERT_NE(global->pContextManager, nullptr);
  ASSERT_NE(global->pContextManager->top(), nullptr);
  // The layers the menus share: the drifting stars before them, the snow after the main menu; the
  // first screen shows both until the menus exist.
  ASSERT_NE(global->pStarfield, nullptr);
  EXPECT_NE(dynamic_cast<Starfield*>(global->pStarfield->firstChild()), nullptr);
  ASSERT_NE(global->pSnowBackground, nullptr);
  auto* snow = dynamic_cast<SnowFall*>(global->pSnowBackground->firstChild());
  ASSERT_NE(snow, nullptr);
  // The snow must use the very camera object of its layer, not an equal one.
  EXPECT_EQ(snow->pCamera, global->pSnowBackground->pCamera);
  EXPECT_FLOAT_EQ(snow->spread, 1.0f);
  // Without a crash log the first screens are, from the top: the self-test, the studio logo, the
  // intro and the main menu, over the stars with the snow in front.
  std::vector<std::string> stack;
  // pLast is the top of the stack and pPrev leads down, so the names are gathered from the screen
  // shown first to the main menu at the bottom. A screen of another class shows as "?" in the
  // failure message.
  for (BasicLink* s = global->pContextManager->pLast; s != nullptr; s = s->pPrev) {
    auto* screen = static_cast<Context*>(s);
    stack.push_back(dynamic_cast<ContextAutoConfigure*>(screen) != nullptr ? "self-test"
                    : dynamic_cast<ContextLogo*>(screen) != nullptr        ? "logo"
                    : dynamic_cast<ContextIntro*>(screen) != nullptr       ? "intro"
                    : dynamic_cast<ContextMainMenu*>(screen) != nullptr    ? "main menu"
                                                                           : "?");
  }
  EXPECT_EQ(stack, (std::vector<std::string>{"self-test", "logo", "intro", "main menu"}));
  auto* mainMenu = static_cast<Context*>(global->pContextManager->pFirst);
  EXPECT_EQ(mainMenu, static_cast<Context*>(global->pMainMenu));
  // The layer in pBefore lies under the menu's own items and the one in pAfter over them, hence
  // the stars behind and the snow in front.
  EXPECT_EQ(mainMenu->pBefore, global->pStarfield);
  EXPECT_EQ(mainMenu->pAfter, global->pSnowBackground);
  EXPECT_TRUE(mainMenu->bEscapeOpensMenu);
  EXPECT_NE(global->pQuitConfirm, nullptr);
  EXPECT_EQ(quitConfirmScreen, global->pQuitConfirm) << "Escape on the menu opens it";
  EXPECT_EQ(kiv->frames, 0) << "the frame statistics start with the game loop";

  ResourceManager* rm = kiv->pResourceManager;
  for (int i = 0; i < kTextureResourceCount; ++i) {
    const TextureResource& r = kTextureResources[i];
    // With false as second argument a missing name gives null instead of ending the test run,
    // which the skin check below needs for textures that do not register their skins.
    auto* texture = dynamic_cast<Texture*>(rm->find(r.name, false));
    ASSERT_NE(texture, nullptr) << r.name;
    // A registered skin goes by the texture's name, a colon and its index. Whether the first one
    // can be found must agree with the record's flag, in both directions.
    EXPECT_EQ(rm->find(std::string(r.name) + ":0", false) != nullptr, r.registerSkins) << r.name;
  }
  auto* bar = dynamic_cast<Texture*>(rm->find("progressBar", true));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(rm->find("progressBar:1", true), bar->getSkin(1));
  auto* hud = static_cast<Skin*>(rm->find("hud:0", true));
  // Origins are measured from the skin's centre with y upwards: a skin of 64 x 32 anchored top
  // left has its origin at (-32, 16). The gloves below keep (0, 0), the centre.
  EXPECT_FLOAT_EQ(hud->origin.x, -hud->width / 2);  // anchored top left
  EXPECT_FLOAT_EQ(hud->origin.y, hud->height / 2);
  auto* gloves = static_cast<Skin*>(rm->find("bossClothesGloves_0:1", true));
  EXPECT_FLOAT_EQ(gloves->origin.x, 0.0f);
  EXPECT_FLOAT_EQ(gloves->origin.y, 0.0f);
  EXPECT_NE(dynamic_cast<SkinMosaic*>(static_cast<Skin*>(rm->find("logo:0", true))), nullptr);
  // Log lines may still be waiting in memory; without the flush the searches below could miss the
  // latest ones.
  Logger::flushNow();
  std::string log = readWhole(dir.path() + "/VQ4Yorn.log");
  // Offsets in the log stand for the order of events: the loading message comes first, then the
  // progress bar's texture, then the studio logo's.
  size_t loading = log.find("Global::loadStuff(): Loading resources...\r\n");
  EXPECT_NE(log.find(Kiv::format("Global::init2(): Global initialization complete at t=%.3lf sec.\r\n",
                                 global->initEndTime)),
            std::string::npos);
  EXPECT_GT(global->initEndTime, 0.0);
  EXPECT_LT(loading, log.find("Texture::Texture(): Loading texture 'system/progressbar.tga'..."));
  EXPECT_LT(log.find("Texture::Texture(): Loading texture 'system/progressbar.tga'..."),
            log.find("Texture::Texture(): Loading texture 'system/osstudios.tga'..."));

  // The five fonts from their glyph textures; widths as the glyph tables of the data set give them.
  auto width = [](const char* ini, int skin) {
    // Reads a glyph's width from the description beside the font's texture, so the expected sums
    // below follow the data and not numbers copied into the test.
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
  // The skins of this font start at code 33, the first after the space: 'A' is 65 - 33 = skin 32,
  // and 0xE9 is 233 - 33 = skin 200.
  EXPECT_EQ(tiny->measure("A", false).width, width("font-tiny", 'A' - 33));
  EXPECT_EQ(tiny->measure("\xe9", false).width, width("font-tiny", 0xE9 - 33));  // a glyph of its own
  EXPECT_EQ(tiny->charData[0xE9].pAccentQuad, nullptr);
  // Here skins are numbered by the character code itself. The accented letter has the width of its
  // base letter 'e'. 'A' and 'b' count one pixel less than their glyphs, the space adds 3, and the
  // last letter counts in full.
  EXPECT_EQ(outline->measure("Ab \xe9", false).width, width("font-small-outline", 'A') - 1 +
                                                          width("font-small-outline", 'b') - 1 + 3 +
                                                          width("font-small-outline", 'e'));
  EXPECT_EQ(global->pFontMedium->measure("\x01\x02", true).width,
            width("font-medium", 1) + width("font-medium", 2));
  // The large font's second texture starts at code 75 and its third at 121: 'e' is 101 - 75 = skin
  // 26, and code 153 is 153 - 121 = skin 32. The final 4 is one pixel for each of the four gaps
  // between five characters.
  EXPECT_EQ(large->measure("H\xe9lo\x99", false).width,  // across the three textures, the mark in the last
            width("font-large-1", 'H') + width("font-large-2", 'e' - 75) + width("font-large-2", 'l' - 75) +
                width("font-large-2", 'o' - 75) + width("font-large-3", 153 - 121) + 4);
  // The height of a mark follows from the glyph of code 180, the acute accent: if that were 10
  // high, accentY would be 10 - 4 + 1 = 7.
  EXPECT_EQ(global->pFontSmall->charData[0xE9].accentY,
            static_cast<int>(global->pFontSmall->getCharSize(180).height) - 4 + 1);
  EXPECT_TRUE(global->pFontSmall->bCacheFillWhite);
  EXPECT_FALSE(outline->bCacheFillWhite);
  EXPECT_FALSE(large->bCacheEnabled);
  EXPECT_EQ(large->spaceWidth, 16);

  // The sounds and the music, each under its name; the menu music plays. A looping sound takes
  // over its oldest playback as the others do; the click and the two jingles never take one over.
  const std::set<std::string> looping = {"lightningMiss", "lightningHit", "plasmaMiss",     "plasmaHit",
                                         "ufoEngine",     "redBeamSound", "greenBeamSound", "zelmBeamSound"};
  // expectSound tests this set before the looping one, so a name placed in both would be expected
  // to have neither flag.
  const std::set<std::string> neverTakeOver = {"mouseClick", "soundMinorWin", "soundGameOver"};
  auto expectSound = [&](const SoundResource& r) {
    auto* sound = dynamic_cast<Sound*>(rm->find(r.name, false));
    ASSERT_NE(sound, nullptr) << r.name;
    // The loop flag is 4 and the take-over flag 0x20000, so a looping sound has 0x20004. The mask
    // on the next line leaves any other flag of the sample out of the comparison.
    uint32_t flags = neverTakeOver.count(r.name) != 0 ? 0u : looping.count(r.name) != 0 ? 0x20004u : 0x20000u;
    EXPECT_EQ(sound->info.flags & (plat::audio::kSampleLoop | plat::audio::kSampleOverPos), flags) << r.name;
    EXPECT_EQ(sound->info.maxPlaybacks, r.maxPlaybacks) << r.name;
    EXPECT_EQ(sound->minReplayInterval, r.minReplayInterval) << r.name;
  };
  for (int i = 0; i < kJingleResourceCount; ++i) expectSound(kJingleResources[i]);
  for (int i = 0; i < kSoundResourceCount; ++i) expectSound(kSoundResources[i]);
  // The two sets are matched by name only, so a misspelt or renamed entry would never be compared.
  // This loop makes each name prove that its sound exists.
  for (const std::set<std::string>* names : {&looping, &neverTakeOver})
    for (const std::string& name : *names)
      EXPECT_NE(dynamic_cast<Sound*>(rm->find(name, false)), nullptr) << name;
  for (int i = 0; i < kMusicResourceCount; ++i)
    EXPECT_NE(dynamic_cast<SoundStream*>(rm->find(kMusicResources[i].name, false)), nullptr)
        << kMusicResources[i].name;
  // The 1 is the progress bar's texture, which has a record of its own outside the list. Whoever
  // adds or removes a resource has to change the total here too.
  EXPECT_EQ(kTextureResourceCount + 1 + kSoundResourceCount + kJingleResourceCount + kMusicResourceCount,
            235);
  EXPECT_NE(rm->find("musicWin", true), rm->find("musicWinNoLoop", true));  // one file, two streams
  EXPECT_NE(rm->find("progressBar", true), rm->find("percentage", true));
  // The textures behind the fonts keep their skins to themselves; only the font is found by name.
  EXPECT_EQ(rm->find("fontTinyTex:0", false), nullptr);
  auto* menu = static_cast<SoundStream*>(rm->find("musicMenu", true));
  EXPECT_EQ(kiv->pKivAudio->pCurrentMusic, menu);
  EXPECT_TRUE(menu->isPlaying());
  EXPECT_FALSE(static_cast<SoundStream*>(rm->find("musicTheme", true))->isPlaying());
  // The music streams are opened before the screens' textures, and the sound effects are loaded
  // after them; one file of each kind stands for its group in these two checks.
  EXPECT_LT(log.find("SoundStream::SoundStream(): Creating stream for 'sfx/music/VQ4ChristmasTheme.ogg'."),
            log.find("Texture::Texture(): Loading texture 'system/osstudios.tga'..."));
  EXPECT_LT(log.find("Texture::Texture(): Loading texture 'yorn-edition/gfx/snowflake.tga'..."),
            log.find("Sound::Sound(): Loading sound file 'sfx/clickXP.ogg'."));

  // Debug mode lists the classes on the console in id order; the language is brought into range
  // and written back, and the key names come from it.
  const auto& history = kiv->pConsole->getHistory();
  const auto& classes = RuntimeClassManager::getInstance()->classArray;
  // The history is indexed by class number below, so it must be at least as long as the class
  // list. The classes must also be its first lines, with nothing printed before them.
  ASSERT_GE(history.size(), classes.size());
  for (size_t i = 0; i < classes.size(); ++i)
    EXPECT_EQ(history[i], Kiv::format("%d: %s", static_cast<int>(i), classes[i]->name.c_str()));
  EXPECT_EQ(kiv->defaultLanguage, 0);
  EXPECT_EQ(global->pLanguage->currentLanguage, 0);
  EXPECT_NE(readWhole(dir.path() + "/VQ4Yorn.cfg").find("defaultLanguage=0\r\n"), std::string::npos);
  std::string names[Language::KEY_COUNT];
  global->pLanguage->fillKeyNames(names);
  // A few codes are sampled from across the table. The check after it, that a name is not empty,
  // rules out that both sides agree only because neither was filled.
  for (int code : {1, 57, 200, 311}) EXPECT_EQ(kiv->pKivInput->getKeyName(code), names[code]) << code;
  EXPECT_NE(names[1], "");

  // One real frame over the finished stack shows that the objects built by init work together and
  // that nothing asks to quit at once.
  kiv->runFrame(global->pContextManager);
  EXPECT_FALSE(global->pContextManager->bQuit);
  // Deleting the object takes the engine down with it and clears `kiv`, but `global` is left
  // pointing at freed memory and has to be cleared by hand.
  delete global;
  global = nullptr;
  EXPECT_EQ(kiv, nullptr);
  unsetenv("U3_APP_DATA_PATH");
  ASSERT_EQ(chdir(cwd), 0);
}

namespace {

// The text as a regular expression that matches it alone.
std::string literally(const std::string& text) {
  std::string pattern;
  for (char c : text) {
    // Folder names and messages contain dots and other signs with a meaning in a pattern: "a.dat"
    // has to become "a\.dat", or the dot would match any character.
    if (std::strchr("\\^$.|?*+()[]{}", c) != nullptr) pattern += '\\';
    pattern += c;
  }
  return pattern;
}

}  // namespace

// A start without its archive, with a damaged one or with a whole one of another build that lacks
// what this one loads, is a mistake of the setup: it says where it looked and what to do, ends with
// code 1 and leaves no crash files for the next start to offer.
TEST(Global, AMissingOrDamagedArchiveEndsTheStartWithAPlainWordAndNoCrashFiles) {
  // An archive opens with its entry count in four bytes, low byte first. 5, 0, 0, 0, 'x' therefore
  // claims 5 entries in a file of 5 bytes. Four zeros are a sound archive with no entries, so that
  // start fails later, at the first file it wants, the progress bar's texture.
  const struct {
    const char* what;
    std::vector<uint8_t> archive;  // empty: none
    std::string problem;
  } cases[] = {
      {"no archive", {}, "does not exist."},
      {"cut short", {5, 0, 0, 0, 'x'}, "is damaged: a directory of 5 entries does not fit into 5 bytes."},
      {"another build's, empty", {0, 0, 0, 0},
       std::string("lacks \"") + kProgressBarTexture.file + "\", which this version of the game loads."},
  };
  for (const auto& c : cases) {
    TempDir dir;
    if (!c.archive.empty()) writeBytes(dir.path() + "/VQ4Yorn.dat", c.archive);
    // The message names the folder, which is new for each case, so it can only be put together
    // here.
    const std::string message =
        "The game's data archive " + dir.path() + "/VQ4Yorn.dat " + c.problem +
        "\nTo play, run \"make play\" in the game's source tree, start the game in the "
        "folder that holds VQ4Yorn.dat, or install the game's package.";
    // PLAT_MSGBOX=log sends the box's text to standard error, where EXPECT_EXIT looks for it, so
    // no box waits for a click. Code 1 tells this ending from the 255 of a fatal error.
    EXPECT_EXIT(
        {
          if (chdir(dir.path().c_str()) != 0) std::abort();
          setenv("U3_APP_DATA_PATH", dir.path().c_str(), 1);
          setenv("PLAT_MSGBOX", "log", 1);
          global = new Global();
          global->init();
        },
        testing::ExitedWithCode(1), literally(message))
        << c.what;
    for (const char* crash : {"crash.VQ4Yorn.log", "crash.VQ4Yorn.jpg"})
      EXPECT_FALSE(std::filesystem::exists(dir.path() + "/" + crash)) << c.what << ": " << crash;
    const std::string log = readWhole(dir.path() + "/VQ4Yorn.log");
    std::string logged = "ErrorManager::setupError(): " + message + "\r\n";
    // The first newline found is the one inside the message, as the closing line end stands after
    // it. The message has just that one, so a single replacement is enough.
    logged.replace(logged.find('\n'), 1, "\r\n");  // the log's line ends
    EXPECT_NE(log.find(logged), std::string::npos) << log;
  }
}

TEST(CkivDX8frameworkApp, AnExceptionEscapingAFrameIsFatal) {
  TestEngine engine;
  // A screen whose only task is to throw from its tick; OnIdle has to catch that and report it as
  // a fatal error with the exception's text.
  struct Throwing : Context {
    void tickContents(double, double) override { throw std::runtime_error("boom"); }
  };
  EXPECT_EXIT(
      {
        loadGameData();  // the stack's pointer
        global->pContextManager = new ContextManager();
        global->pContextManager->push(new Throwing());
        CkivDX8frameworkApp app;
        app.OnIdle(0);
      },
      testing::ExitedWithCode(255),
      "Error: Unhandled exception: boom\n Function: CkivDX8frameworkApp::OnIdle\\(\\)\n File: "
      "kivDX8framework\n");
}

namespace {

// Counts the focus notifications that a device re-creation sends to every live object.
struct FocusCounter : KivBase {
  void onApplicationFocusLost() override { ++lost; }
  void onApplicationFocusGained() override {
    // Lost and gained must alternate, starting with lost: at the n-th gain there have been n
    // losses but only n - 1 gains.
    EXPECT_EQ(lost, gained + 1);  // the device is made again between the two
    ++gained;
  }
  int lost = 0, gained = 0;
};

TEST(Global, ApplyingTheSettingsPushesEveryOptionIntoTheEngine) {
  TestEngine engine(kWindowedConfig);
  Global& g = *global;
  KivGraphics& graphics = *kiv->pKivGraphics;
  // The counter is notified merely by being alive, so it has to exist before the first
  // applySettings. Its two counts then tell how often the device was made again.
  FocusCounter counter;
  g.bFullScreen = false;
  g.videoMode = 2;  // the configured window of 800 x 600: nothing to make again
  g.bVSync = true;
  g.bBilinearFilter = false;
  g.maxFrameRate = 50;
  g.soundVolume = 12;
  g.musicVolume = 6;
  g.sensitivity = 4;
  g.audioQuality = 0;
  g.applySettings();
  EXPECT_EQ(counter.lost, 0);
  EXPECT_TRUE(graphics.bUseVSync);
  EXPECT_FALSE(graphics.bBilinearFilter);
  // The frame limit becomes the timer's period: 1 / 50 = 0.02 seconds.
  EXPECT_DOUBLE_EQ(kiv->timer.period, 0.02);
  // 4 is the top of the option's range, 0 to 4, and stands for a factor of 1.5.
  EXPECT_DOUBLE_EQ(kiv->pKivInput->sensitivity, 1.5);
  // The lowest audio quality is checked in the configuration file, where applySettings must have
  // written it as a frequency.
  EXPECT_NE(engine.readFile("VQ4Yorn.cfg").find("frequency=11025\r\n"), std::string::npos)
      << engine.readFile("VQ4Yorn.cfg");

  // Each entry differs from the one before it in size or in full screen, so each must make the
  // device again exactly once. The first follows the 800 x 600 window set above; repeating an
  // entry would break the count.
  const struct {
    int videoMode;
    bool fullScreen;
    int32_t width, height;
  } modes[] = {{1, false, 640, 480}, {3, false, 1024, 768}, {0, false, 320, 240}, {2, true, 800, 600}};
  int recreated = 0;
  for (const auto& m : modes) {
    g.videoMode = m.videoMode;
    g.bFullScreen = m.fullScreen;
    g.applySettings();
    ++recreated;
    EXPECT_EQ(counter.lost, recreated) << m.videoMode;
    EXPECT_EQ(counter.gained, recreated) << m.videoMode;
    EXPECT_EQ(graphics.screenWidth, m.width);
    EXPECT_EQ(graphics.screenHeight, m.height);
    EXPECT_EQ(graphics.bFullScreen, m.fullScreen);
    EXPECT_NE(graphics.dxDevice, nullptr);
  }
  g.bVSync = false;  // the sync flag alone keeps the display and the device
  g.applySettings();
  EXPECT_EQ(counter.lost, recreated);
  EXPECT_FALSE(graphics.bUseVSync);
}

TEST(Global, IntegersAreGroupedByThreesWithTheLanguagesSeparator) {
  TestEngine engine;
  // formatInteger takes its separator from the current language, so the language object must be in
  // place before the first call.
  global->pLanguage = new Language();
  global->pLanguage->setCurrentLanguage(0);
  // The values stand on both sides of each new group, 999 and 1000 for one. A minus sign does not
  // count as a digit, so -999 gets no separator. The last value, written as a difference because
  // 2147483648 does not fit an int, has no positive counterpart: code that simply negates it would
  // overflow.
  const struct {
    int value;
    const char* text;
  } cases[] = {{0, "0"},
               {999, "999"},
               {1000, "1,000"},
               {12345, "12,345"},
               {999999, "999,999"},
               {1000000, "1,000,000"},
               {1234567, "1,234,567"},
               {2147483647, "2,147,483,647"},
               {-999, "-999"},
               {-1234, "-1,234"},
               {-2147483647 - 1, "-2,147,483,648"}};
  for (const auto& c : cases) EXPECT_EQ(global->formatInteger(c.value), c.text) << c.value;
}

TEST(Global, RandomMenuColoursHaveOneOrTwoFullChannels) {
  // A fixed seed gives the same 500 colours in every run, so the count of different ones at the
  // end cannot vary.
  plat::sys::crtSrand(1);
  std::set<uint32_t> seen;
  for (int i = 0; i < 500; ++i) {
    uint32_t c = Global::randomColor();
    seen.insert(c);
    EXPECT_EQ(c >> 24, 0xFFu);
    int full = 0;
    for (int shift : {16, 8, 0}) {
      uint32_t v = (c >> shift) & 0xFF;
      // A channel is either full or one of the dim steps 0, 32, 64, 96 and 128. The top byte, the
      // opacity, was checked apart from the three colour channels.
      if (v == 255) {
        ++full;
      } else {
        EXPECT_EQ(v % 32, 0u) << std::hex << c;
        EXPECT_LE(v, 128u) << std::hex << c;
      }
    }
    EXPECT_TRUE(full == 1 || full == 2) << std::hex << c;
  }
  // One or two full channels out of three make only 3 + 3 = 6 patterns, so more than 20 colours
  // are possible only if the dim steps differ as well.
  EXPECT_GT(seen.size(), 20u);  // the dim channels vary too
}

TEST(Global, TheHostsSettingsComeFromTheRecordAndTheCurrentProfile) {
  TestEngine engine;
  Global& g = *global;
  std::strcpy(g.profileManager.profiles[3].name, "Ace");
  g.profileManager.currentProfile = 3;
  g.masterServerAddress.setIP(0x0100007F);
  g.masterServerAddress.setPort(27900);
  NetSettings s = g.netSettings();
  EXPECT_EQ(s.gameName, "VQ4Yorn");
  EXPECT_EQ(s.gameVersion, GAME_VERSION);
  EXPECT_EQ(s.playerName, "Ace");
  EXPECT_EQ(s.masterServer, g.masterServerAddress);
  // -1 is no valid slot: netSettings has to check the index before it reads a profile and give an
  // empty name instead.
  g.profileManager.currentProfile = -1;  // no profile yet
  EXPECT_EQ(g.netSettings().playerName, "");
}

}  // namespace

namespace {

// A widget of an option page as the player finds it: where it stands, what it shows and changes.
struct Widget {
  const char* caption;
  float x, y;
  // Null also sets what expectPage demands of the row: an item with no option that is not a button
  // must be disabled.
  const void* bound = nullptr;  // the option it changes; none for a button or a fixed key
  bool apply = false;
  int32_t minimum = 0, maximum = 0;
};

// Gives the address an item works on: the option's variable for a toggle, number or key, the page
// it opens for a button that changes the screen, and null for the rest. Comparing addresses proves
// the binding without changing a value.
const void* boundOf(KivBase* item) {
  if (auto* t = dynamic_cast<MenuToggle*>(item)) return t->pValue;
  if (auto* n = dynamic_cast<MenuNumber*>(item)) return n->pValue;
  if (auto* k = dynamic_cast<MenuKeyBinding*>(item)) return k->pValue;
  if (auto* b = dynamic_cast<MenuButtonChangeContext*>(item)) return b->pTarget;
  return nullptr;
}

// The page's title, its widgets in order and the back button at the bottom left.
void expectPage(Context* page, const char* title, const std::vector<Widget>& widgets) {
  SCOPED_TRACE(title);
  // A failed ASSERT leaves only this helper, so the calling test still goes on to its next page.
  // The trace lines name the page and widget of a failure.
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->pBefore, static_cast<Context*>(global->pStarfield));
  auto* heading = dynamic_cast<TimedText*>(page->firstChild());
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->text, title);
  EXPECT_EQ(heading->position.y, 250.0f);
  EXPECT_NE(heading->printFlags & FontQuad::MIDDLE, 0u);
  std::vector<MenuItem*> items = childrenOf<MenuItem>(*page);
  // One more item than listed: the back button, which must come last and is checked after the
  // loop.
  ASSERT_EQ(items.size(), widgets.size() + 1);
  for (size_t i = 0; i < widgets.size(); ++i) {
    const Widget& w = widgets[i];
    SCOPED_TRACE(w.caption);
    EXPECT_EQ(items[i]->caption, w.caption);
    EXPECT_EQ(items[i]->position.x, w.x);
    EXPECT_EQ(items[i]->position.y, w.y);
    EXPECT_EQ(boundOf(items[i]), w.bound);
    EXPECT_EQ(items[i]->bApplySettings, w.apply);
    // This holds in both directions: bound items and buttons must be enabled, and only the rows
    // for fixed keys are disabled.
    EXPECT_EQ(items[i]->bDisabled, w.bound == nullptr && dynamic_cast<MenuButton*>(items[i]) == nullptr);
    // Only number items have a range; for other kinds the two limits in the table stay at 0 and
    // are not read.
    if (auto* n = dynamic_cast<MenuNumber*>(items[i])) {
      EXPECT_EQ(n->minimum, w.minimum);
      EXPECT_EQ(n->maximum, w.maximum);
    }
  }
  auto* back = dynamic_cast<MenuButtonClose*>(items.back());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->caption, Language::current().get(9));  // "  Back" after its arrow
  EXPECT_EQ(back->position.x, -300.0f);
  EXPECT_EQ(back->position.y, -260.0f);
}

}  // namespace

// On the field of 800 by 600, every widget where it stands, bound to its option.
TEST(Global, TheOptionPagesHoldTheirWidgetsBoundToTheOptions) {
  FrontEnd front;
  Global& g = *global;
  expectPage(g.pGameplayOptions, "Gameplay",
             {{"In-game help", 0, 0, &g.bInGameHelp}, {"Allow cheats", 0, -50, &g.bAllowCheats}});
  // None of these widgets applies its change at once, since the page applies them together when
  // its back button is pressed. The video mode starts at 1 here, although applySettings also
  // accepts mode 0, 320 x 240.
  expectPage(g.pGraphicsOptions, "Graphics",
             {{"Detail", -200, 0, &g.detailLevel, false, 0, 1},
              {"Video mode", 280, 110, &g.videoMode, false, 1, 3},
              {"Maximum fps", 280, 60, &g.maxFrameRate, false, 25, 400},
              {"Full screen", 225, 10, &g.bFullScreen},
              {"V-Sync", 225, -40, &g.bVSync},
              {"Bilinear filter", 225, -90, &g.bBilinearFilter},
              {"Show fps", 225, -140, &g.bShowFPS}});
  // The two rows without an option are the fixed keys. Sensitivity alone applies at once, so that
  // the player feels the change while still on the page.
  expectPage(g.pControlsOptions, "Controls",
             {{"Move up", -254, 150, &g.keyUp},
              {"Move down", -254, 100, &g.keyDown},
              {"Move left", -254, 50, &g.keyLeft},
              {"Move right", -254, 0, &g.keyRight},
              {"Fire", -254, -50, &g.keyFire},
              {"Missile", -254, -100, &g.keyMissile},
              {"In-game chat", 254, 150, &g.keyChat},
              {"In-game menu", 254, 100},
              {"Emergency stop", 254, 50},
              {"Sensitivity", 254, -50, &g.sensitivity, true, 0, 4},
              {"Swap mouse buttons", 183, -100, &g.bSwapMouseButtons}});
  // The volumes and the music switch act at once; the audio quality does not.
  expectPage(g.pSoundOptions, "Sound",
             {{"Audio quality", 64, 100, &g.audioQuality, false, 0, 2},
              {"Sound volume", 64, 50, &g.soundVolume, true, 0, 24},
              {"Music volume", 64, 0, &g.musicVolume, true, 0, 24},
              {"In-game music", -39, -50, &g.bInGameMusic, true}});
  // These buttons are bound to the pages themselves, so each must open the very object checked
  // above.
  expectPage(g.pOptions, "Options",
             {{"Gameplay", 0, 100, g.pGameplayOptions},
              {"Controls", 0, 50, g.pControlsOptions},
              {"Graphics", 0, 0, g.pGraphicsOptions},
              {"Sound", 0, -50, g.pSoundOptions}});
  std::vector<MenuWindow*> panel = childrenOf<MenuWindow>(*g.pGraphicsOptions);
  ASSERT_EQ(panel.size(), 1u);
  EXPECT_EQ(panel[0]->caption, "Advanced Options");
  EXPECT_EQ(panel[0]->position.x, 200.0f);
  std::vector<TimedText*> fixedKeys = childrenOf<TimedText>(*g.pControlsOptions);
  ASSERT_EQ(fixedKeys.size(), 3u);  // the title, then the two fixed keys where their items stand
  EXPECT_EQ(fixedKeys[1]->text, "Esc");
  EXPECT_EQ(fixedKeys[1]->position.y, 100.0f);
  EXPECT_EQ(fixedKeys[2]->text, "Ctrl-X");
  EXPECT_EQ(fixedKeys[2]->position.y, 50.0f);
}

// The two keys that cannot be changed are disabled rows; pointed at, each tells so on the bottom
// line: its description stands there, centred, as wide as its text.
TEST(Global, TheKeysThatCannotBeChangedSayItOnTheBottomLine) {
  FrontEnd front;
  front.stack().push(global->pControlsOptions);
  const struct {
    const char* caption;
    float y;
    int description;
  } rows[] = {{"In-game menu", 100, 69}, {"Emergency stop", 50, 71}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.caption);
    MenuItem* row = nullptr;
    // Rows are found by caption and not by position in the list; if none matches, the pointer
    // stays null and the next check stops the test.
    for (MenuItem* item : childrenOf<MenuItem>(*global->pControlsOptions))
      if (item->caption == r.caption) row = item;
    ASSERT_NE(row, nullptr);
    const std::string text = Language::current().get(r.description);
    ASSERT_NE(text.find("(can't be changed)"), std::string::npos);
    // The pointer is set in the page's own coordinates, the place where the page table above has
    // the row. The frame after it is needed to turn the position into the hovered flag.
    pointAt(254, r.y);
    front.frame();
    ASSERT_TRUE(row->bHovered);
    ASSERT_TRUE(row->bDisabled);
    drawFrame(*global->pControlsOptions, 0xFF000000);
    const Picture pointed = readBackBuffer();
    // Only the flag is cleared and no frame is run, so the two pictures differ in nothing but what
    // hovering draws.
    row->bHovered = false;  // the same frame, the pointer elsewhere
    drawFrame(*global->pControlsOptions, 0xFF000000);
    const Picture away = readBackBuffer();
    // The start values lie outside the picture on the wrong sides. If no pixel differs, right
    // stays -1 and the check after the loops reports an empty line.
    int left = 800, right = -1;
    // The bottom line is the last 24 of the 600 rows. Changes further up, such as the row's own
    // highlight, are left out.
    for (int y = 576; y < 600; ++y)
      for (int x = 0; x < 800; ++x)
        if (!sameColour(pointed.at(x, y), away.at(x, y), 8)) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    ASSERT_GE(right, 0) << "nothing on the bottom line";
    const float width = kiv->pResourceManager->get<FontQuad>("fontSmall")->measure(text, false).width;
    // Both end columns belong to the text, hence the + 1: from 300 to 499 it is 200 wide, and its
    // centre is (300 + 499 + 1) / 2 = 400, the middle of the 800 columns.
    EXPECT_NEAR(right - left + 1, width, 4.0f);
    EXPECT_NEAR((left + right + 1) / 2.0f, 400.0f, 3.0f) << "centred";
  }
}

// Escape leaves every page but the graphics one; its back button leaves it and applies the
// graphics options.
TEST(Global, OnlyTheBackButtonLeavesTheGraphicsPageAndItAppliesTheOptions) {
  FrontEnd front;
  ProfileManager::running->add("Ann");
  front.skipToMainMenu();
  // Each press takes two frames, one with the input down and one after its release, so that the
  // next press counts as a new one and no held key reaches the page that follows.
  auto press = [&](const std::function<void()>& input) {
    input();
    front.frame();
    releaseInput();
    front.frame();
  };
  for (Context* page :
       {global->pGameplayOptions, global->pControlsOptions, global->pSoundOptions, global->pOptions}) {
    front.stack().push(page);
    front.frame();
    press([] { pressKeys({1}); });
    // Back on the main menu, the stack is as it was before the push, ready for the next page.
    EXPECT_EQ(front.top(), static_cast<Context*>(global->pMainMenu));
  }
  front.stack().push(global->pGraphicsOptions);
  front.frame();
  press([] { pressKeys({1}); });
  EXPECT_EQ(front.top(), global->pGraphicsOptions) << "Escape does nothing here";
  // The option is set to the opposite of what the graphics use now, so the last check can pass
  // only if leaving the page applied it. The wanted value is kept apart in case the page changes
  // the option itself.
  global->bVSync = !kiv->pKivGraphics->bUseVSync;
  const bool wanted = global->bVSync;
  // The place of the back button, as expectPage checks it for each page.
  pointAt(-300, -260);
  press([] { pressMouseButton(); });
  EXPECT_EQ(front.top(), static_cast<Context*>(global->pMainMenu));
  EXPECT_EQ(kiv->pKivGraphics->bUseVSync, wanted) << "applied as the page was left";
}
