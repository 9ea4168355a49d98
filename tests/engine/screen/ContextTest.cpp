#include <gtest/gtest.h>

#include <string>

#include "app/Global.h"
#include "engine/core/Kiv.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/TimedFade.h"
#include "engine/input/KivInput.h"
#include "engine/screen/Context.h"
#include "support/FakeClock.h"
#include "support/GraphicsFixture.h"
#include "support/TestEngine.h"

TEST(Context, ClockStepIsClampedScaledAndFinishesPastItsDuration) {
  FakeClock clock;
  TestEngine engine;
  Context c;
  kiv->timer.previousTime = 0.0;
  kiv->timer.lastTime = 3.0;  // a frame of three seconds
  c.tick(0, 0);
  EXPECT_DOUBLE_EQ(c.time, 0.5);
  c.timeScale = 2.0;
  c.tick(0, 0);
  EXPECT_DOUBLE_EQ(c.time, 1.5);
  EXPECT_DOUBLE_EQ(c.dt, 1.0);

  Context timed;
  timed.duration = 1.0;
  timed.tick(0, 0);
  timed.tick(0, 0);
  EXPECT_DOUBLE_EQ(timed.time, 1.0);
  EXPECT_FALSE(timed.bFinished);  // reaching the duration is not enough
  timed.tick(0, 0);
  EXPECT_TRUE(timed.bFinished);

  Context endless;
  for (int i = 0; i < 10; ++i) endless.tick(0, 0);
  EXPECT_FALSE(endless.bFinished);
}

// A held clock: the frame that reaches the time is cut short there, and later frames take no time,
// for the context and for what it ticks.
TEST(Context, AHeldClockStopsAtItsTimeAndItsDurationNeverPasses) {
  FakeClock clock;
  TestEngine engine;
  Context held;
  held.duration = 1.0;
  held.holdAt = 0.7;
  auto* child = new TimedFade();
  held.addLast(child);
  kiv->timer.previousTime = 0.0;
  kiv->timer.lastTime = 0.3;
  struct Step {
    double time, dt;
  };
  for (const Step& expected :
       {Step{0.3, 0.3}, Step{0.6, 0.3}, Step{0.7, 0.1}, Step{0.7, 0.0}, Step{0.7, 0.0}}) {
    held.tick(0, 0);
    EXPECT_DOUBLE_EQ(held.time, expected.time);
    EXPECT_DOUBLE_EQ(held.dt, expected.dt);
  }
  EXPECT_FALSE(held.bFinished);
  EXPECT_DOUBLE_EQ(child->time, 0.7) << "its contents step with it";

  held.holdAt = -1.0;  // let go: the clock runs on
  held.tick(0, 0);
  EXPECT_DOUBLE_EQ(held.time, 1.0);
  held.tick(0, 0);
  EXPECT_TRUE(held.bFinished);
}

TEST(Context, BeforeAndAfterContextsRunAroundItAndItIsCurrentMeanwhile) {
  FakeClock clock;
  TestEngine engine;
  std::string order;
  struct Spy : Context {
    Spy(std::string* o, char n) : out(o), name(n) {}
    void tickContents(double, double) override {
      *out += name;
      *out += kiv->pCurrentContext == this ? "+" : "-";
    }
    std::string* out;
    char name;
  };
  Spy before(&order, 'b'), main(&order, 'm'), after(&order, 'a');
  main.pBefore = &before;
  main.pAfter = &after;
  main.tick(0, 0);
  EXPECT_EQ(order, "b+m+a+");
  EXPECT_EQ(kiv->pCurrentContext, nullptr);
}

TEST(Context, RenderingDrawsBeforeSelfAfterWithEachOneCurrentWhileItDraws) {
  TestEngine engine{kWindowedConfig};
  std::string order;
  struct Spy : Context {
    Spy(std::string* o, char n) : out(o), name(n) {}
    void renderContents() override {
      *out += name;
      *out += kiv->pCurrentContext == this ? "+" : "-";
    }
    std::string* out;
    char name;
  };
  Spy before(&order, 'b'), main(&order, 'm'), after(&order, 'a');
  main.pBefore = &before;
  main.pAfter = &after;
  drawFrame(main, 0xFF000000);
  EXPECT_EQ(order, "b+m+a+");
  EXPECT_EQ(kiv->pCurrentContext, nullptr);
}

// Fire (as bound) or a mouse button finishes a context that asks for it, in the frame it goes
// down only: a key held from before never does.
TEST(Context, TheExitKeyFinishesOnlyOnAFreshPressOfFireOrAMouseButton) {
  FakeClock clock;
  TestEngine engine;
  KivInput* input = kiv->pKivInput;
  struct Case {
    const char* what;
    bool exitOnKey;
    int32_t fireBinding;
    int key;
    bool keyBefore, keyNow;
    bool buttonBefore, buttonNow;
    bool finishes;
  };
  const Case cases[] = {
      {"fire pressed", true, 57, 57, false, true, false, false, true},
      {"fire held", true, 57, 57, true, true, false, false, false},
      {"fire released", true, 57, 57, true, false, false, false, false},
      {"button pressed", true, 57, 0, false, false, false, true, true},
      {"button held", true, 57, 0, false, false, true, true, false},
      {"another key", true, 57, 28, false, true, false, false, false},
      {"fire bound to Enter", true, 28, 28, false, true, false, false, true},
      {"Space after rebinding", true, 28, 57, false, true, false, false, false},
      {"not asked", false, 57, 57, false, true, false, true, false},
  };
  for (const Case& c : cases) {
    global->keyFire = c.fireBinding;
    Context screen;
    screen.bExitOnKey = c.exitOnKey;
    std::fill(std::begin(input->keyTable), std::end(input->keyTable), 0);
    std::fill(std::begin(input->previousKeyTable), std::end(input->previousKeyTable), 0);
    if (c.key != 0) {
      input->previousKeyTable[c.key] = c.keyBefore ? 0x80 : 0;
      input->keyTable[c.key] = c.keyNow ? 0x80 : 0;
    }
    input->previousMouseState.button[0] = c.buttonBefore ? 0x80 : 0;
    input->mouseState.button[0] = c.buttonNow ? 0x80 : 0;
    screen.tick(0, 0);
    EXPECT_EQ(screen.bFinished, c.finishes) << c.what;
  }
}

// The pointer's place in the context's coordinates follows the camera: a camera that moves moves
// the mapped mouse while the mouse stands still.
TEST(Context, TheMouseIsMappedThroughTheCameraEveryTick) {
  FakeClock clock;
  TestEngine engine;
  KivInput* input = kiv->pKivInput;
  input->pointerPos[0] = 500.0f;  // from the field's bottom-left corner
  input->pointerPos[1] = 400.0f;
  Context screen;
  screen.tick(0, 0);
  EXPECT_FLOAT_EQ(screen.mousePos[0], 100.0f);
  EXPECT_FLOAT_EQ(screen.mousePos[1], 100.0f);
  EXPECT_FLOAT_EQ(screen.mousePos[2], 0.0f);
  screen.pCamera->position.x = screen.pCamera->target.x = 50.0f;
  screen.pCamera->position.y = screen.pCamera->target.y = -20.0f;
  screen.tick(0, 0);
  EXPECT_FLOAT_EQ(screen.mousePos[0], 150.0f);
  EXPECT_FLOAT_EQ(screen.mousePos[1], 80.0f);
  EXPECT_FLOAT_EQ(screen.mousePosPrevious[0], 100.0f);
  EXPECT_FLOAT_EQ(screen.mouseDelta[0], 50.0f);
  EXPECT_FLOAT_EQ(screen.mouseDelta[1], -20.0f);
  screen.tick(0, 0);
  EXPECT_FLOAT_EQ(screen.mouseDelta[0], 0.0f);
}

// The menus share one star field this way: whichever is ticked advances it, and neither owns it.
TEST(Context, AContextSharedAsBeforeRunsWithEachAndBelongsToNeither) {
  FakeClock clock;
  TestEngine engine;
  kiv->timer.previousTime = 0.0;
  kiv->timer.lastTime = 0.1;
  Context shared;
  {
    Context first, second;
    first.pBefore = second.pBefore = &shared;
    first.tick(0, 0);
    second.tick(0, 0);
    second.tick(0, 0);
  }
  EXPECT_NEAR(shared.time, 0.3, 1e-12);
  EXPECT_EQ(shared.pOwner, nullptr);
}
