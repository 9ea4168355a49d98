/*
 * The tests drive the engine root through the global kiv: start-up over the configuration file,
 * single frames, focus changes and shut-down. Settings are put into the file first and take effect
 * when a new root is built over it; the outcome is then read from kiv's fields, from the pixels of
 * the back buffer or from the order of messages in the log. Where a test needs controlled time,
 * its FakeClock is declared before its TestEngine, so that the engine starts on fake time and is
 * destroyed while the clock still exists.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "engine/core/Config.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/graphics/FontGDI.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/input/KivInput.h"
#include "engine/screen/Context.h"
#include "platform/App.h"
#include "platform/Ini.h"
#include "support/FakeClock.h"
#include "support/GraphicsFixture.h"
#include "support/InputEvents.h"
#include "support/TestEngine.h"

namespace {

// The default "<missing>" keeps an absent key apart from one that is present but empty, so a
// comparison cannot pass on a key that was never written.
std::string kivKey(const char* key) {
  return plat::ini::getString("Kiv", key, "<missing>", 255, Config::path());
}

// Restarts the engine root over the configuration file as it now stands.
void restartEngine() {
  // The old root has to be gone before the new one reads the file. The result of new is dropped
  // because the constructor itself stores the object in kiv, through which the tests go on.
  delete kiv;
  kiv = nullptr;
  new Kiv();
}

}  // namespace

// The keys are read back from the file, so the start itself must have stored them, fractions with
// eight decimals. The default debugCode of 1 is not the access code, which is why bNotDebug is
// true here.
TEST(Kiv, AFirstStartWritesEveryKeyWithItsDefault) {
  TestEngine engine;
  EXPECT_TRUE(kiv->bNotDebug);
  EXPECT_EQ(kivKey("warning"), "Do NOT modify this file unless you are explicitly instructed to do so!");
  EXPECT_EQ(kivKey("debugLevel"), "0");
  EXPECT_EQ(kivKey("debugCode"), "1");
  EXPECT_EQ(kivKey("frameRate"), "0.01500000");
  EXPECT_EQ(kivKey("maxFrameDuration"), "0.50000000");
  EXPECT_EQ(kivKey("defaultLanguage"), "-1");
  EXPECT_DOUBLE_EQ(kiv->timer.period, 0.015);
}

// The level counts only together with the right code. With 12345 the file says 3 but
// kiv->debugLevel is 0; once the code matches, the same 3 takes effect.
TEST(Kiv, DebugModeNeedsTheAccessCode) {
  TestEngine engine;
  plat::ini::writeString("Kiv", "debugLevel", "3", Config::path());
  plat::ini::writeString("Kiv", "debugCode", "12345", Config::path());
  restartEngine();
  EXPECT_TRUE(kiv->bNotDebug);
  EXPECT_EQ(kiv->debugLevel, 0);
  EXPECT_EQ(kivKey("debugLevel"), "3");  // the file keeps the value that was read

  // Only the code is written this time. The level 3 is still in the file from the first half,
  // which works only because a refused start does not overwrite it with 0.
  plat::ini::writeString("Kiv", "debugCode", std::to_string(Kiv::debugAccessCode()), Config::path());
  restartEngine();
  EXPECT_FALSE(kiv->bNotDebug);
  EXPECT_EQ(kiv->debugLevel, 3);
}

// Unlike a refused debug level, unreadable text is replaced in the file too: "fast" becomes
// 0.01500000, the period in use.
TEST(Kiv, AFrameRateThatIsNotANumberKeepsTheDefault) {
  TestEngine engine;
  plat::ini::writeString("Kiv", "frameRate", "fast", Config::path());
  restartEngine();
  EXPECT_DOUBLE_EQ(kiv->timer.period, 0.015);
  EXPECT_EQ(kivKey("frameRate"), "0.01500000");
}

TEST(Kiv, TheDebugLevelsFirstTwoBitsPrintTheStatisticsLinesTenPixelsApart) {
  struct Case {
    bool debugMode;
    int level;
    // One flag per text line from the top; the seventh is false in each case and checks that
    // nothing is printed below the sixth line.
    bool lines[7];
  };
  const Case cases[] = {
      {true, 3, {true, true, true, true, true, true, false}},
      {true, 1, {true, false, false, false, false, false, false}},
      {true, 2, {false, true, true, true, true, true, false}},
      {false, 3, {false, false, false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    FakeClock clock;
    // The settings go in with the first start, so no restart is needed. For the case outside debug
    // mode the code is 1, which is refused.
    TestEngine engine(
        Kiv::format("[Kiv]\r\ndebugCode=%d\r\ndebugLevel=%d\r\n[KivGraphics]\r\nbFullScreen=No\r\n",
                    c.debugMode ? Kiv::debugAccessCode() : 1, c.level));
    kiv->runFrame(nullptr);
    Picture p = readBackBuffer();
    for (int line = 0; line < 7; ++line) {
      int white = 0;
      for (int y = 10 * line + 2; y < 10 * line + 9; ++y)  // the capitals' rows of the line's cells
        for (int x = 0; x < 400; ++x) white += p.at(x, y) == 0xFFFFFFFF;
      EXPECT_EQ(white > 0, c.lines[line]) << "line " << line;
    }
    if (!c.lines[0]) continue;
    // The first line begins with its label.
    const std::string label = "frame: fps=";
    const plat::text::Font& font = *kiv->pFontGDI->font;
    for (size_t i = 0; i < label.size(); ++i)
      for (int row = 0; row < 9; ++row)
        for (int column = 0; column < 5; ++column) {
          // A glyph row keeps its five columns in the low five bits, the leftmost in 0x10: column
          // 0 tests 0x10 and column 4 tests 0x01. The cast keeps the character code from being
          // negative.
          const bool ink = font.glyph(static_cast<uint8_t>(label[i]))[row] & (0x10 >> column);
          // Characters start six pixels apart, five columns and a gap, so the 'r' of the label
          // begins at x = 6. Pixels without ink are compared as well, so a wrong letter fails even
          // if it covers the right one.
          EXPECT_EQ(p.at(static_cast<int>(i) * 6 + column, row) == 0xFFFFFFFF, ink) << label[i];
        }
  }
}

// A null root is allowed: the frame is still counted, measured and padded to the period.
TEST(Kiv, AFrameWithoutRootCountsMeasuresAndWaits) {
  FakeClock clock;
  TestEngine engine;
  // A leftover count shows that the frame resets this value instead of adding to it.
  kiv->renderablesRendered = 9;
  kiv->runFrame(nullptr);
  EXPECT_EQ(kiv->frames, 1);
  EXPECT_EQ(kiv->renderablesRendered, 0);
  // The fake clock does not move during the work, so the rates are taken at 100000 per second.
  EXPECT_NEAR(kiv->workFramesPerSecond, 100000.0, 1e-6);
  EXPECT_GE(kiv->fpsHistory[1], 99999);  // 1 / 0.00001 in doubles, truncated
  EXPECT_LE(kiv->fpsHistory[1], 100000);
  // The work took no fake time, so the wait after presenting fills the whole period of 0.015
  // seconds.
  EXPECT_NEAR(kiv->timeWaited - kiv->timePresented, 0.015, 0.001);
  EXPECT_NEAR(kiv->getFrameTime(), 0.015, 0.001);
}

// Each tick costs 4 ms of fake time and the wait adds the remaining 11 ms of the 15 ms period. The
// work statistics must therefore show 4 ms, while the frame rate follows the full period, about
// 66.7 per second.
TEST(Kiv, FramesTickAndRenderTheRootAndStatisticsFollowTheWork) {
  FakeClock clock;
  TestEngine engine;
  struct Root : Context {
    void tickContents(double, double) override {
      ++ticks;
      frameTimes.push_back(kiv->getFrameTime());
      clock->advance(0.004);
    }
    void renderContents() override { ++renders; }
    int ticks = 0, renders = 0;
    std::vector<double> frameTimes;
    // A local struct cannot use the test's own variables, so the clock is handed in by pointer. It
    // must be set before the first frame, as the tick dereferences it.
    FakeClock* clock = nullptr;
  } root;
  root.clock = &clock;
  for (int i = 0; i < 3; ++i) kiv->runFrame(&root);
  EXPECT_EQ(root.ticks, 3);
  EXPECT_EQ(root.renders, 3);
  EXPECT_NEAR(kiv->minFrameWork, 0.004, 1e-9);
  EXPECT_NEAR(kiv->maxFrameWork, 0.004, 1e-9);
  // The average is in milliseconds, while minFrameWork and maxFrameWork are in seconds.
  EXPECT_NEAR(kiv->getAverageFrameTime(), 4.0, 1e-6);
  EXPECT_NEAR(kiv->framesPerSecond, 1.0 / 0.015, 1.0);
  EXPECT_NEAR(root.frameTimes[2], 0.015, 0.001);
}

TEST(Kiv, FocusLossStopsFramesUntilTheWindowIsBackAndNotifiesEveryObjectOnce) {
  FakeClock clock;
  TestEngine engine;
  // Nothing here registers the two counters: constructing a KivBase is enough to receive the
  // notifications. They are declared after the engine and so are destroyed before it.
  struct Counter : KivBase {
    void onApplicationFocusLost() override { ++lost; }
    void onApplicationFocusGained() override { ++gained; }
    int lost = 0, gained = 0;
  } a, b;
  plat::Window::createMain("VQ4YornTest", true);
  plat::test::setFocused(false);
  kiv->onFocusLost();
  EXPECT_FALSE(kiv->bActive);
  // Both values are taken after the loss, so the checks below measure only what the following
  // frames do.
  int frames = kiv->frames;
  double slept = clock.slept;
  kiv->runFrame(nullptr);  // not in front: half a second of sleep per frame, nothing else
  kiv->runFrame(nullptr);
  EXPECT_EQ(kiv->frames, frames);
  // Sleep is counted in milliseconds: two frames of 500 each.
  EXPECT_DOUBLE_EQ(clock.slept - slept, 1000.0);
  plat::test::setFocused(true);
  kiv->runFrame(nullptr);  // in front again: this frame only regains the focus
  EXPECT_TRUE(kiv->bActive);
  EXPECT_EQ(kiv->frames, frames);
  kiv->runFrame(nullptr);
  EXPECT_EQ(kiv->frames, frames + 1);
  EXPECT_EQ(a.lost, 1);
  EXPECT_EQ(b.gained, 1);
  std::string log = engine.readFile("VQ4Yorn.log");
  EXPECT_NE(log.find("Kiv::onFocusLost(): Note: Application lost focus at "), std::string::npos);
  EXPECT_NE(log.find("Kiv::onFocusLost(): Notifying "), std::string::npos);
  EXPECT_NE(log.find("Kiv::onFocusGained(): Note: Application regained focus at "), std::string::npos);
}

// Debug mode is needed for the list of leaked objects, so the engine is restarted with the access
// code before the object is created. Setting frames to 2 gives the shutdown message a known
// number.
TEST(Kiv, TeardownCountsDownAndListsLeaksInDebugMode) {
  TestEngine engine;
  plat::ini::writeString("Kiv", "debugCode", std::to_string(Kiv::debugAccessCode()), Config::path());
  restartEngine();
  auto* leaked = new KivBase();
  kiv->frames = 2;
  delete kiv;
  kiv = nullptr;
  std::string log = engine.readFile("VQ4Yorn.log");
  size_t shutdown = log.find("Kiv::~Kiv(): Initiating shutdown...\r\n");
  ASSERT_NE(shutdown, std::string::npos);
  size_t at = shutdown;
  // Each search starts where the previous text was found, so the texts must appear in this order.
  // One that is missing leaves the position as it was, and those after it are still looked for.
  for (const char* line :
       {"Kiv::~Kiv(): Rendered 2 frames, ", "Kiv::~Kiv(): 1...", "Kiv::~Kiv(): 2...", "Kiv::~Kiv(): 8...",
        "Kiv::~Kiv(): 9...",
        "Kiv::~Kiv(): Objects still allocated (memory leaks?):\r\nKiv::~Kiv(): KivBase\r\n",
        "Kiv::~Kiv(): Done. Clean exit.\r\n"}) {
    size_t next = log.find(line, at);
    EXPECT_NE(next, std::string::npos) << line;
    if (next != std::string::npos) at = next;
  }
  new Kiv();  // the leaked object dies under a live engine
  delete leaked;
}

// Offsets in the log stand for moments in time: a smaller offset means an earlier message. The
// resource manager's own message must fall between steps 5 and 6 of the countdown.
TEST(Kiv, FileAndResourceManagersStartAfterTheClockAndStopInTheCountdown) {
  TestEngine engine;
  ASSERT_NE(kiv->pFileManager, nullptr);
  ASSERT_NE(kiv->pResourceManager, nullptr);
  delete kiv;
  kiv = nullptr;
  std::string log = engine.readFile("VQ4Yorn.log");
  size_t clock = log.find("TimeKeeper::TimeKeeper(): Started.");
  size_t files = log.find("FileManager::FileManager(): Starting...");
  size_t resources = log.find("ResourceManager::ResourceManager(): Starting...");
  size_t graphics = log.find("KivGraphics::KivGraphics(): Starting...");
  size_t five = log.find("Kiv::~Kiv(): 5...");
  size_t destroyed = log.find("ResourceManager::~ResourceManager(): Destroying 0 resources.");
  size_t six = log.find("Kiv::~Kiv(): 6...");
  ASSERT_NE(clock, std::string::npos);
  EXPECT_LT(clock, files);
  EXPECT_LT(files, resources);
  EXPECT_LT(resources, graphics);
  EXPECT_LT(five, destroyed);
  EXPECT_LT(destroyed, six);
  EXPECT_NE(log.find("Kiv::~Kiv(): 7..."), std::string::npos);
}

TEST(Kiv, InDebugModeF11SpeedsTheFrameTimeUpFiveTimesAndF10SlowsItToATenth) {
  FakeClock clock;
  TestEngine engine;
  kiv->pKivInput->poll();  // acquires the keyboard
  // The second frame lets the engine see the key released, so the next measurement starts with no
  // key held.
  auto frameTimeWith = [](SDL_Scancode key) {
    pushKey(key, true);
    kiv->runFrame(nullptr);
    double t = kiv->getFrameTime();
    pushKey(key, false);
    kiv->runFrame(nullptr);
    return t;
  };
  kiv->runFrame(nullptr);
  double plain = kiv->getFrameTime();
  ASSERT_NEAR(plain, 0.015, 0.001);
  EXPECT_NEAR(frameTimeWith(SDL_SCANCODE_F11), plain, 1e-9);  // outside debug mode: no change
  EXPECT_NEAR(frameTimeWith(SDL_SCANCODE_F10), plain, 1e-9);

  // The flag is set directly, without a restart, so the keyboard stays acquired. From here the
  // 0.015 seconds become 0.075 with F11 and 0.0015 with F10.
  kiv->bNotDebug = false;
  EXPECT_NEAR(frameTimeWith(SDL_SCANCODE_F11), plain * 5, 1e-9);
  EXPECT_NEAR(frameTimeWith(SDL_SCANCODE_F10), plain * 0.1, 1e-9);
  // Both keys are down in the same frame; the factor must be 5, neither 0.1 nor the product 0.5.
  pushKey(SDL_SCANCODE_F10, true);
  pushKey(SDL_SCANCODE_F11, true);
  kiv->runFrame(nullptr);
  EXPECT_NEAR(kiv->getFrameTime(), plain * 5, 1e-9);  // F11 wins
}

namespace {

std::vector<std::string> screenshotsIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    // Searching backwards from position 0 can match only at the start of the name. The space in
    // the prefix leaves out VQ4Yorn.log.
    if (name.rfind("VQ4Yorn ", 0) == 0) names.push_back(name);
  }
  return names;
}

}  // namespace

TEST(Kiv, F9SavesOneScreenshotPerPressAndATgaWhileRightShiftIsHeld) {
  FakeClock clock;
  TestEngine engine(kWindowedConfig);
  kiv->pKivInput->poll();  // acquires the keyboard
  pushKey(SDL_SCANCODE_F9, true);
  for (int i = 0; i < 3; ++i) kiv->runFrame(nullptr);  // held: one screenshot
  std::vector<std::string> shots = screenshotsIn(engine.folder());
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_TRUE(std::regex_match(shots[0], std::regex("VQ4Yorn [0-9]{8} [0-9]+\\.[0-9]{3}\\.bmp"))) << shots[0];
  pushKey(SDL_SCANCODE_F9, false);
  // A frame with the key up is needed between the presses; otherwise the second press would look
  // like the first one still held.
  kiv->runFrame(nullptr);
  // Shift goes down before F9, so it is already held when the frame handles the press.
  pushKey(SDL_SCANCODE_RSHIFT, true);
  pushKey(SDL_SCANCODE_F9, true);
  kiv->runFrame(nullptr);
  pushKey(SDL_SCANCODE_F9, false);
  pushKey(SDL_SCANCODE_RSHIFT, false);
  kiv->runFrame(nullptr);
  shots = screenshotsIn(engine.folder());
  ASSERT_EQ(shots.size(), 2u);
  int tga = 0;
  // Directory order is unspecified, so the TGA files are counted instead of looking at a fixed
  // index. The length check comes first because substr would throw on a name shorter than four
  // characters.
  for (const std::string& name : shots) tga += name.size() > 4 && name.substr(name.size() - 4) == ".tga";
  EXPECT_EQ(tga, 1);
}

// With a null root no scene covers the point at (400, 300), so it shows the clear colour itself:
// opaque black normally, opaque red after the restart in debug mode.
TEST(Kiv, DebugModeClearsTheBackBufferToRedBeforeTheScene) {
  FakeClock clock;
  TestEngine engine(kWindowedConfig);
  kiv->runFrame(nullptr);
  EXPECT_PIXEL(readBackBuffer(), 400, 300, 0xFF000000u);
  plat::ini::writeString("Kiv", "debugCode", std::to_string(Kiv::debugAccessCode()), Config::path());
  restartEngine();
  kiv->runFrame(nullptr);
  EXPECT_PIXEL(readBackBuffer(), 400, 300, 0xFFFF0000u);
}

// Here the test never calls onFocusLost: the frame has to notice the change on its own, going
// inactive and losing the display together. One frame after the return restores both, and the
// frame after that counts again.
TEST(Kiv, InFullScreenLeavingTheFrontLosesTheDisplayAtTheNextPresent) {
  FakeClock clock;
  plat::Window::createMain("VQ4YornFullScreenTest", true);
  TestEngine engine;  // full screen by default
  kiv->runFrame(nullptr);
  EXPECT_TRUE(kiv->bActive);
  plat::test::setFocused(false);
  kiv->runFrame(nullptr);
  EXPECT_FALSE(kiv->bActive);
  EXPECT_TRUE(kiv->pKivGraphics->dxDraw->isLost());
  kiv->runFrame(nullptr);  // still away: waits
  EXPECT_FALSE(kiv->bActive);
  plat::test::setFocused(true);
  kiv->runFrame(nullptr);
  EXPECT_TRUE(kiv->bActive);
  EXPECT_FALSE(kiv->pKivGraphics->dxDraw->isLost());
  int frames = kiv->frames;
  kiv->runFrame(nullptr);
  EXPECT_EQ(kiv->frames, frames + 1);
}
