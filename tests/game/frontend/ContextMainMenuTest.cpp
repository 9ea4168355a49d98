// The main menu as a player meets it after the intro: each button where it stands and what its
// click opens, the greeting of the current player, the web site and Quit.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/graphics/TimedText.h"
#include "game/core/ProfileManager.h"
#include "game/frontend/ContextCredits.h"
#include "game/frontend/ContextGameMode.h"
#include "game/frontend/ContextHighScores.h"
#include "game/frontend/ContextMainMenu.h"
#include "game/frontend/ContextProfileName.h"
#include "game/frontend/MenuButton.h"
#include "game/frontend/MenuPlayerName.h"
#include "support/FrontEnd.h"
#include "support/InputState.h"

TEST(ContextMainMenu, EachButtonOpensItsScreenAndQuitEndsTheProgram) {
  const struct {
    const char* button;
    float x, y;
    std::function<bool(Context*)> opened;  // the new top
    bool quits;
  } cases[] = {
      {"Save the World", 0, -50, [](Context* c) { return dynamic_cast<ContextGameMode*>(c) != nullptr; },
       false},
      {"Hall of Fame", 0, -100, [](Context* c) { return dynamic_cast<ContextHighScores*>(c) != nullptr; },
       false},
      {"Options...", 0, -150, [](Context* c) { return c == global->pOptions; }, false},
      {"Credits", 0, -200, [](Context* c) { return dynamic_cast<ContextCredits*>(c) != nullptr; }, false},
      {"the button's left end", -120, -200,
       [](Context* c) { return dynamic_cast<ContextCredits*>(c) != nullptr; }, false},
      {"Quit", -300, -260, [](Context* c) { return c == nullptr; }, true},
      {"Website", 300, -260, [](Context* c) { return c == global->pMainMenu; }, true},
      {"nothing", 200, -50, [](Context* c) { return c == global->pMainMenu; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    FrontEnd front;
    ProfileManager::running->add("Ann");
    front.skipToMainMenu();
    front.clickAt(c.x, c.y);
    EXPECT_TRUE(c.opened(front.top()));
    EXPECT_EQ(front.stack().bQuit, c.quits);
    if (front.top() != nullptr && front.top() != global->pMainMenu) {
      EXPECT_EQ(front.top()->pBefore, static_cast<Context*>(global->pStarfield)) << "over the menus' stars";
      front.top()->bFinished = true;  // back to the menu
      front.frame();
      EXPECT_EQ(front.top(), static_cast<Context*>(global->pMainMenu));
    }
  }
}

// The greeting names the current player; with no player yet the name entry comes at once.
TEST(ContextMainMenu, TheGreetingNamesThePlayer) {
  FrontEnd front;
  ProfileManager::running->add("Ann");
  front.skipToMainMenu();
  front.frame();
  std::vector<MenuPlayerName*> greeting = childrenOf<MenuPlayerName>(*global->pMainMenu);
  ASSERT_EQ(greeting.size(), 1u);
  EXPECT_EQ(greeting[0]->pGreeting->text, "Hello, Ann!");
  EXPECT_EQ(front.top(), static_cast<Context*>(global->pMainMenu));
}

// With no player yet the name entry comes over the menu at once; the name typed there is the
// player the menu then greets.
TEST(ContextMainMenu, TheFirstRunAsksForTheNameAndGreetsIt) {
  FrontEnd front;
  front.skipToMainMenu();
  auto* entry = dynamic_cast<ContextProfileName*>(front.top());
  ASSERT_NE(entry, nullptr);
  for (int key : {30, 49, 49, 28}) {  // a, n, n, Enter
    holdAndPress(42, key);            // with Shift held for the first
    if (key != 30) pressKeys({key});
    front.frame();
    releaseInput();
    front.frame();
  }
  EXPECT_EQ(front.top(), static_cast<Context*>(global->pMainMenu));
  front.frame();
  EXPECT_EQ(childrenOf<MenuPlayerName>(*global->pMainMenu)[0]->pGreeting->text, "Hello, Ann!");
}
