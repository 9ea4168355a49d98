// The main menu's greeting: the current profile's name in it as text, a click on it opening the
// profile list, and the name entry opened at once while the current slot is empty.
#include <gtest/gtest.h>

#include <string>

#include "engine/graphics/TimedText.h"
#include "engine/screen/ContextManager.h"
#include "game/core/ProfileManager.h"
#include "game/frontend/MenuPlayerName.h"
#include "support/InputState.h"
#include "support/WidgetScreen.h"

namespace {

class MenuPlayerNameTest : public testing::Test {
 protected:
  MenuPlayerNameTest()
      : greeting([this] { return made(profileLists); }, [this] { return made(nameEntries); }) {}
  ~MenuPlayerNameTest() override {
    while (Context* screen = stack.top()) delete screen;  // it leaves the stack as it goes
  }

  Context* made(int& count) {
    ++count;
    auto* screen = new Context();
    screen->bDeleteWhenPopped = true;
    return screen;
  }
  void clickAt(float x, float y) {
    pressMouseButton();
    ui.tick(greeting, x, y);
    holdInput();
  }

  TestEngine engine;
  WidgetScreen ui;
  ContextManager stack;
  int profileLists = 0;
  int nameEntries = 0;
  MenuPlayerName greeting;
};

}  // namespace

// A name is data: its "%" and "|" show as they are.
TEST_F(MenuPlayerNameTest, TheGreetingShowsTheNameAsItIs) {
  ProfileManager::running->add("50%s|%d");
  ui.tick(greeting, 0, 0);
  EXPECT_EQ(greeting.pGreeting->text, "Hello, 50%s|%d!");
  EXPECT_EQ(nameEntries, 0);
}

// The greeting's row runs from its top edge 36 down, 100 to each side.
TEST_F(MenuPlayerNameTest, AClickOnTheGreetingOpensTheProfileList) {
  ProfileManager::running->add("Ann");
  const float y = greeting.pGreeting->position.y;
  clickAt(0, y - 40);
  clickAt(100, y - 10);
  EXPECT_EQ(profileLists, 0);
  EXPECT_EQ(greeting.pGreeting->colour, 0xFF80C0FFu);
  clickAt(-100, y - 35);
  EXPECT_EQ(profileLists, 1);
  EXPECT_EQ(greeting.pGreeting->colour, 0xFFFFFFFFu);
  ui.tick(greeting, -100, y - 35);
  EXPECT_EQ(profileLists, 1) << "a held button opens nothing more";
}

TEST_F(MenuPlayerNameTest, AnEmptyProfileSlotOpensTheNameEntry) {
  ui.tick(greeting, 0, 0);
  EXPECT_EQ(nameEntries, 1);
  ASSERT_NE(stack.top(), nullptr);
  EXPECT_TRUE(stack.top()->bDeleteWhenPopped);
}
