#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Global.h"
#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/Renderable.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TransitionWipe.h"
#include "engine/input/KivInput.h"
#include "engine/net/Server.h"
#include "engine/screen/ContextManager.h"
#include "engine/screen/MousePointer.h"
#include "support/FakeClock.h"
#include "support/GameData.h"
#include "support/GraphicsFixture.h"
#include "support/InputEvents.h"
#include "support/Session.h"
#include "support/TestEngine.h"
#include "support/TestFont.h"

namespace {

std::string* journal = nullptr;

// The pointer's picture: four skins of 8 x 8 texels side by side, skin i of grey 0x40 x (i + 1).
struct PointerPicture {
  PointerPicture() {
    std::vector<SkinRect> skins;
    for (int i = 0; i < 4; ++i) skins.push_back({i * 8, 0, 8, 8});
    texture = loadTexture(
        "pointer.tga", 32, 8, [](int x, int) { return 0xFF000000u | 0x010101u * (0x40u * (x / 8 + 1) - 1); },
        skins);
    kiv->pResourceManager->addResource("mousePointer", texture.get(), false);
  }
  std::unique_ptr<Texture> texture;
};

struct Screen : Context {
  explicit Screen(char n) : name(n) {}
  void onEnter(uint8_t argument) override { *journal += std::string("E") + name + std::to_string(argument); }
  void onExit(bool popped) override { *journal += std::string("X") + name + (popped ? "1" : "0"); }
  void tickContents(double, double) override { *journal += std::string("t") + name; }
  char name;
};

class ContextManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { journal = &text; }
  void TearDown() override {
    journal = nullptr;
    quitConfirmScreen = nullptr;
  }
  FakeClock clock;
  TestEngine engine;
  PointerPicture pointer;
  std::string text;
  ContextManager manager;
  void frame() { manager.tickFrame(0.0, 0.0); }
};

}  // namespace

TEST_F(ContextManagerTest, OnlyTheTopRunsAndUncoveringEntersItAgainWithZero) {
  Screen menu('m'), confirm('q');
  manager.push(&menu);
  frame();
  EXPECT_EQ(text, "Em1tm");
  text.clear();
  manager.push(&confirm);
  frame();
  EXPECT_EQ(text, "Xm0Eq1tq");
  text.clear();
  confirm.bFinished = true;
  frame();
  EXPECT_EQ(text, "Xq1Em0tm");
}

TEST_F(ContextManagerTest, TwoScreensFinishingInOneFramePopTogether) {
  Screen a('a'), b('b'), c('c');
  manager.push(&a);
  frame();
  manager.push(&b);
  frame();
  manager.push(&c);
  frame();
  text.clear();
  b.bFinished = true;
  c.bFinished = true;
  frame();
  EXPECT_EQ(text, "Xc1Xb1Ea0ta");
}

TEST_F(ContextManagerTest, AnEmptyStackSetsQuitAndStopsTicking) {
  auto* only = new Screen('o');
  only->bDeleteWhenPopped = true;
  manager.push(only);
  frame();
  only->bFinished = true;
  text.clear();
  frame();
  EXPECT_TRUE(manager.bQuit);
  EXPECT_EQ(text, "Xo1");
  EXPECT_EQ(manager.top(), nullptr);
}

TEST_F(ContextManagerTest, EscapeFinishesTheTopOrOpensTheQuitConfirmationOnce) {
  Screen menu('m'), confirm('q'), game('g');
  quitConfirmScreen = &confirm;
  menu.bEscapeOpensMenu = true;
  manager.push(&menu);
  kiv->pKivInput->poll();  // acquires the keyboard
  frame();
  auto escape = [this](bool down) {
    pushKey(SDL_SCANCODE_ESCAPE, down);
    kiv->pKivInput->poll();
    text.clear();
    frame();
  };
  escape(true);  // the menu asks first
  EXPECT_EQ(manager.top(), &confirm);
  EXPECT_EQ(text, "Xm0Eq1tq");
  escape(true);  // held: no second press
  EXPECT_EQ(text, "tq");
  escape(false);
  escape(true);  // the confirmation closes and uncovers the menu
  EXPECT_EQ(text, "Xq1Em0tm");

  game.bEscapeAllowed = false;
  manager.push(&game);
  frame();
  escape(false);
  escape(true);
  EXPECT_EQ(manager.top(), &game);
  EXPECT_FALSE(game.bFinished);
}

// Until the game-wide object names a quit confirmation, a screen that asks before it closes stays.
TEST_F(ContextManagerTest, WithoutAQuitConfirmationEscapeLeavesAScreenThatAsksFirst) {
  Screen menu('m');
  menu.bEscapeOpensMenu = true;
  manager.push(&menu);
  kiv->pKivInput->poll();
  frame();
  pushKey(SDL_SCANCODE_ESCAPE, true);
  kiv->pKivInput->poll();
  text.clear();
  frame();
  EXPECT_EQ(manager.top(), &menu);
  EXPECT_FALSE(menu.bFinished);
  EXPECT_FALSE(manager.bQuit);
  EXPECT_EQ(text, "tm");
}

// The hosting machine's server steps before every screen of the frame, on the stack's own clock.
TEST(ContextManager, TheHostingServerStepsBeforeTheScreensInEveryFrame) {
  FakeClock clock;
  TestEngine engine;
  loadGameData();  // the server's world
  ContextManager manager;
  auto frame = [&manager] { manager.tickFrame(0.0, 0.0); };
  Server server(NetRole::GAME_LOCAL, 4, NetSettings{});
  server.setConnection(loopbackConnection(), true);
  server.start();
  hostingServer = &server;
  struct Watcher : Context {
    explicit Watcher(Server* s) : server(s) {}
    void tickContents(double, double) override { seen.push_back(server->stepCount); }
    Server* server;
    std::vector<int32_t> seen;
  } screen(&server);
  manager.push(&screen);
  kiv->timer.previousTime = 0.0;
  kiv->timer.lastTime = 0.05;  // a network step a frame
  for (int i = 0; i < 3; ++i) frame();
  hostingServer = nullptr;
  EXPECT_EQ(screen.seen, (std::vector<int32_t>{1, 2, 3})) << "each frame's step is done when the screen runs";
}

// The default pointer stands where the pointer layer sees the mouse and runs through its skins in
// an eighth of a second while a button is held, and back when it is let go.
TEST_F(ContextManagerTest, ThePointerFollowsTheMouseAndAnimatesWhileAButtonIsHeld) {
  Screen menu('m');
  manager.push(&menu);
  KivInput* input = kiv->pKivInput;
  input->pointerPos[0] = 430.0f;
  input->pointerPos[1] = 250.0f;
  kiv->timer.previousTime = 0.0;
  kiv->timer.lastTime = 1.0 / 16;
  frame();
  MousePointer* p = manager.pPointer;
  ASSERT_EQ(p->pOwner, manager.pPointerLayer);
  EXPECT_FLOAT_EQ(p->position.x, 30.0f);
  EXPECT_FLOAT_EQ(p->position.y, -50.0f);
  EXPECT_EQ(p->skin, pointer.texture->getSkin(0));
  input->mouseState.button[0] = 0x80;
  struct Step {
    float value;
    int skin;
  };
  for (const Step& s : {Step{0.5f, 1}, Step{1.0f, 3}, Step{1.0f, 3}}) {
    frame();
    EXPECT_FLOAT_EQ(p->animationValue, s.value);
    EXPECT_EQ(p->skin, pointer.texture->getSkin(s.skin)) << s.value;
  }
  input->mouseState.button[0] = 0;
  input->mouseState.button[1] = 0x80;  // the other button holds it as well
  frame();
  EXPECT_EQ(p->skin, pointer.texture->getSkin(3));
  input->mouseState.button[1] = 0;
  frame();
  EXPECT_FLOAT_EQ(p->animationValue, 0.5f);
  frame();
  EXPECT_EQ(p->skin, pointer.texture->getSkin(0));
}

TEST_F(ContextManagerTest, TheTopsPointerDecidesWhetherTheMouseMayLeaveTheWindow) {
  Screen menu('m'), game('g');
  game.bShowPointer = false;
  manager.push(&menu);
  frame();
  EXPECT_TRUE(kiv->pKivInput->bWindowedAutoRelease);
  manager.push(&game);
  frame();
  EXPECT_FALSE(kiv->pKivInput->bWindowedAutoRelease);
}

TEST_F(ContextManagerTest, PushingClearsFinishedAndTheDestructorLeavesScreensAlive) {
  Screen s('s');
  s.bFinished = true;
  {
    ContextManager m;
    m.push(&s);
    EXPECT_FALSE(s.bFinished);
  }
  EXPECT_EQ(s.pOwner, nullptr);
}

TEST_F(ContextManagerTest, EveryNewTopOpensTheWipeWhichRunsWithTheFrame) {
  EXPECT_EQ(manager.pTransition->pOwner, manager.pTransitionLayer);
  Screen a('a'), b('b');
  manager.push(&a);
  frame();
  kiv->timer.previousTime = 0.0;
  kiv->timer.lastTime = 0.25;
  manager.pTransition->target = 1.0f;  // the screen starts to leave
  frame();
  EXPECT_EQ(manager.pTransition->progress, 0.25f);
  frame();
  EXPECT_EQ(manager.pTransition->progress, 0.5f);
  manager.push(&b);
  frame();
  EXPECT_EQ(manager.pTransition->target, 0.0f);
  EXPECT_EQ(manager.pTransition->progress, 0.25f);
}

namespace {

// The screen stack drawn through the windowless device, with a screen on it and a small font as
// the frame-rate font.
class ContextManagerOverlayTest : public ::testing::Test {
 protected:
  ContextManagerOverlayTest() {
    manager.push(&screen);
    manager.tickFrame(0.0, 0.0);  // the screen becomes the top
    kiv->pResourceManager->addResource("fontSmall", glyphs.font.get(), false);
  }
  Picture draw() {
    drawFrame(manager, 0xFF000000);
    return readBackBuffer();
  }
  // A line at the logical height y lies on one of the two rows beside it.
  static bool lineAt(const Picture& p, int x, int y, uint32_t colour) {
    return sameColour(p.at(column(x), row(y)), colour) || sameColour(p.at(column(x), row(y) - 1), colour);
  }

  FakeClock clock;
  TestEngine engine{kWindowedConfig};
  TestFont glyphs;
  PointerPicture pointer;
  ContextManager manager;
  Context screen;
};

}  // namespace

TEST_F(ContextManagerOverlayTest, TheFrameRateStandsTopRightAndChangesAtMostEightTimesASecond) {
  kiv->framesPerSecond = 59.94;
  clock.advance(0.01);
  EXPECT_PIXEL(draw(), 797, 2, 0xFF000000u);  // the option is off
  global->bShowFPS = true;
  Picture p = draw();
  EXPECT_FLOAT_EQ(manager.fpsShown, 59.94f);
  // "59.9" right-aligned at (398, 298): the last 9 ends in the column before 398.
  EXPECT_PIXEL(p, column(397), row(298), 0xFFFFFFFFu);
  EXPECT_PIXEL(p, column(398), row(298), 0xFF000000u);
  EXPECT_PIXEL(p, column(398 - glyphs.font->measure("59.9", false).width), row(298), 0xFFFFFFFFu);
  EXPECT_EQ(glyphs.font->cacheEntries.getCount(), 0);  // never through the cache
  kiv->framesPerSecond = 30.0;
  clock.advance(0.1);
  draw();
  EXPECT_FLOAT_EQ(manager.fpsShown, 59.94f);
  clock.advance(0.05);
  draw();
  EXPECT_FLOAT_EQ(manager.fpsShown, 30.0f);
}

TEST_F(ContextManagerOverlayTest, TheFrameRateGraphPlotsTheLastRatesNewestRightAndMarksTheLimit) {
  kiv->debugLevel = 4;
  kiv->frames = 600;
  global->maxFrameRate = 200;
  for (int i = 0; i < 512; ++i) kiv->fpsHistory[(600 - i + 512) % 512] = i >= 100 && i <= 200 ? 40 : 100;
  kiv->fpsHistory[600 % 512] = 20;
  Picture p = draw();
  EXPECT_TRUE(lineAt(p, 400 - 50, 100 / 4 - 300, 0xFF008000));  // above 60: green
  EXPECT_TRUE(lineAt(p, 400 - 150, 40 / 4 - 300, 0xFFC0C000));  // 31 to 60
  EXPECT_TRUE(lineAt(p, 0, 200 / 4 - 300, 0xFFFF0000));         // the limit
  EXPECT_FALSE(lineAt(p, -150, 200 / 4 - 300, 0xFFFF0000));     // 512 frames wide only
  kiv->debugLevel = 0;
  EXPECT_FALSE(lineAt(draw(), 0, 200 / 4 - 300, 0xFFFF0000));
}

// Frames of the engine's own loop: a frame's rate goes into the ring after the frame is drawn, so
// the graph of a frame ends on the frame before it. Each frame works 1/122.5 s (122 frames a
// second: y = 30 - 300, green); no frame had run before the first.
TEST_F(ContextManagerOverlayTest, TheFrameRateGraphEndsOnTheLastFrameThatWasMeasured) {
  struct Working : Context {
    void tickContents(double t, double dt) override {
      clock->advance(1.0 / 122.5);
      Context::tickContents(t, dt);
    }
    FakeClock* clock = nullptr;
  } working;
  working.clock = &clock;
  working.clearColour = 0xFF000000;
  manager.push(&working);
  kiv->debugLevel = 4;
  global->maxFrameRate = 400;  // the limit's line far above the rates
  for (int i = 0; i < 4; ++i) kiv->runFrame(&manager);
  ASSERT_EQ(kiv->fpsHistory[3], 122);
  const Picture p = readBackBuffer();
  EXPECT_TRUE(lineAt(p, 399, 122 / 4 - 300, 0xFF008000)) << "the right edge shows the last frame's rate";
  for (int y = 122 / 4 - 300 - 4; y > -300; --y)
    EXPECT_PIXEL(p, column(399), row(y), 0xFF000000u) << "no rate of a frame not yet measured, at y " << y;
  EXPECT_TRUE(lineAt(p, 397, 122 / 4 - 300, 0xFF008000)) << "three frames measured";
  manager.BasicLink::remove(&working);
}

// The pointer is drawn over the top screen where the mouse is, while the top shows one; a custom
// pointer of the top takes its place.
TEST_F(ContextManagerOverlayTest, ThePointerIsDrawnWhereTheMouseIsWhileTheTopShowsOne) {
  KivInput* input = kiv->pKivInput;
  input->pointerPos[0] = 500.0f;  // (100, 100) in the layer's coordinates
  input->pointerPos[1] = 400.0f;
  manager.tickFrame(0.0, 0.0);
  constexpr uint32_t kSkin0 = 0xFF3F3F3F;
  EXPECT_PIXEL(draw(), column(100), row(100), kSkin0);
  EXPECT_PIXEL(draw(), column(110), row(100), 0xFF000000u) << "an 8-texel sprite";
  screen.bShowPointer = false;
  EXPECT_PIXEL(draw(), column(100), row(100), 0xFF000000u);
  screen.bShowPointer = true;
  Renderable custom;
  custom.setSkin(pointer.texture->getSkin(3));
  custom.setPosition(-200.0f, 0.0f, 0.0f);
  screen.pCustomPointer = &custom;
  Picture p = draw();
  EXPECT_PIXEL(p, column(100), row(100), 0xFF000000u) << "instead of the default";
  EXPECT_PIXEL(p, column(-200), row(0), 0xFFFFFFFFu);
  screen.pCustomPointer = nullptr;
}

// A covered screen's clock stands still and goes on from there when it is uncovered.
TEST_F(ContextManagerTest, ACoveredScreenStandsStillUntilItIsUncovered) {
  Screen menu('m'), dialog('d');
  kiv->timer.previousTime = 0.0;
  kiv->timer.lastTime = 0.25;
  manager.push(&menu);
  frame();
  frame();
  EXPECT_DOUBLE_EQ(menu.time, 0.5);
  manager.push(&dialog);
  for (int i = 0; i < 40; ++i) frame();
  EXPECT_DOUBLE_EQ(menu.time, 0.5);
  dialog.bFinished = true;
  frame();
  EXPECT_DOUBLE_EQ(menu.time, 0.75);
  EXPECT_DOUBLE_EQ(dialog.time, 10.0);
}
