#include <gtest/gtest.h>

#include <string>

#include "engine/core/Kiv.h"
#include "engine/input/KivInput.h"
#include "engine/screen/ContextManager.h"
#include "support/FakeClock.h"
#include "support/InputEvents.h"
#include "support/TestEngine.h"

namespace {

std::string* journal = nullptr;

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
  void TearDown() override { journal = nullptr; }
  FakeClock clock;
  TestEngine engine;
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
  manager.pQuitConfirm = &confirm;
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
