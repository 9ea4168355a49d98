#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Kiv.h"
#include "game/core/RootObject.h"
#include "game/frontend/MenuButton.h"
#include "game/frontend/MenuWindow.h"
#include "game/frontend/OverlayPauseMenu.h"
#include "support/GameWorld.h"
#include "support/InputState.h"
#include "support/Session.h"

namespace {

// Ann and Bob in a game that Ann has paused; Ann's pointer goes where the test puts it.
struct Paused {
  Paused() : ann(s.addClient(Session::playerNamed("Ann"))), bob(s.addClient(Session::playerNamed("Bob"))) {
    EXPECT_TRUE(s.runUntil([&] { return s.allConnected(); }, 10.0));
    s.run(0.3);
    s.beforeClientTick = [this](Client& c) {
      releaseInput();
      if (&c != &ann) return;
      pointAt(annPointer[0], annPointer[1]);
      if (annPresses) annPresses();
    };
    annDoes([] { pressKeys({1}); });
    EXPECT_TRUE(s.runUntil([&] { return menuOf(ann) != nullptr && menuOf(bob) != nullptr; }, 1.0));
  }
  static OverlayPauseMenu* menuOf(NetRole& role) {
    return dynamic_cast<OverlayPauseMenu*>(rootOf(role)->getOverlay());
  }
  void annDoes(std::function<void()> input) {
    annPresses = std::move(input);
    s.frame();
    annPresses = nullptr;
  }
  // Ann clicks on a button of her menu.
  void annClicks(const MenuButton& button) {
    annPointer[0] = button.position.x;
    annPointer[1] = button.position.y;
    s.frame();  // the pointer on it first, as a player moves there and then clicks
    annDoes(pressMouseButton);
  }

  Session s{9};
  Client& ann;
  Client& bob;
  float annPointer[2] = {300.0f, -200.0f};
  std::function<void()> annPresses;
};

}  // namespace

TEST(OverlayPauseMenu, ItsWindowAndButtonsSayWhatTheyDo) {
  Paused p;
  OverlayPauseMenu* menu = Paused::menuOf(p.ann);
  auto* window = dynamic_cast<MenuWindow*>(menu->firstChild());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->caption, "Paused");
  EXPECT_EQ(menu->pResumeButton->caption, "Resume game");
  EXPECT_EQ(menu->pResumeButton->description, "Continue playing");
  EXPECT_FLOAT_EQ(menu->pResumeButton->position.y, 25.0f);
  EXPECT_EQ(menu->pQuitButton->caption, "Quit game");
  EXPECT_EQ(menu->pQuitButton->description, "Leave current game (your progress is saved)");
  EXPECT_FLOAT_EQ(menu->pQuitButton->position.y, -25.0f);
}

TEST(OverlayPauseMenu, ResumeGameEndsThePauseForEverybodyOnceItsGraceIsOver) {
  Paused p;
  GameController* game = rootOf(p.bob)->getGameController();
  const double frozen = game->time;
  p.annClicks(*Paused::menuOf(p.ann)->pResumeButton);
  p.s.run(0.3);
  EXPECT_NE(Paused::menuOf(p.bob), nullptr) << "a click in the menu's first 0.75 s is dropped";
  EXPECT_EQ(game->time, frozen);
  p.s.run(0.5);
  p.annClicks(*Paused::menuOf(p.ann)->pResumeButton);
  ASSERT_TRUE(p.s.runUntil([&] { return rootOf(*p.s.server)->getOverlay() == nullptr; }, 1.0));
  p.s.run(0.3);
  EXPECT_EQ(rootOf(p.ann)->getOverlay(), nullptr);
  EXPECT_EQ(rootOf(p.bob)->getOverlay(), nullptr) << "resumed for everybody";
  EXPECT_GT(game->time, frozen);
}

TEST(OverlayPauseMenu, QuitGameTakesOnlyThisPlayerOutAndNotInTheMenusFirstThreeQuartersOfASecond) {
  Paused p;
  p.annClicks(*Paused::menuOf(p.ann)->pQuitButton);
  EXPECT_EQ(p.ann.quitReason, 0) << "ignored in the first 0.75 s";
  p.s.run(0.8);
  p.annClicks(*Paused::menuOf(p.ann)->pQuitButton);
  EXPECT_EQ(p.ann.quitReason, 1) << "User requested exit.";
  EXPECT_EQ(p.bob.quitReason, 0);
  p.s.run(0.3);
  EXPECT_NE(Paused::menuOf(p.bob), nullptr) << "the others stay in the menu";
  EXPECT_NE(rootOf(*p.s.server)->getOverlay(), nullptr);
}
