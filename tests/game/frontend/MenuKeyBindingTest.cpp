// The key-binding item: the first key pressed over it becomes the binding and is taken away from
// any other action that had it.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/core/SavedSettings.h"
#include "game/frontend/MenuKeyBinding.h"
#include "support/InputState.h"
#include "support/WidgetScreen.h"

namespace {

constexpr int kEscape = 1, kSpace = 57, kKeyM = 50, kJoyButton3 = 275;

class MenuKeyBindingTest : public testing::Test {
 protected:
  MenuKeyBindingTest() : s(*SavedSettings::running) {
    s.keyUp = 200, s.keyDown = 208, s.keyLeft = 203, s.keyRight = 205;
    s.keyFire = kSpace, s.keyMissile = 28, s.keyChat = 20;
  }
  void press(MenuKeyBinding& item, std::initializer_list<int> keys, bool mouse = false, bool over = true) {
    pressKeys(keys, mouse);
    ui.tick(item, 0, over ? 0.0f : 300.0f);
    holdInput();
  }

  TestEngine engine;
  WidgetScreen ui;
  SavedSettings& s;
};

}  // namespace

TEST_F(MenuKeyBindingTest, BindingAnotherActionsKeyLeavesThatActionUnbound) {
  MenuKeyBinding missile(0, 0, 0, "Missile", "", &s.keyMissile);
  press(missile, {kSpace});
  EXPECT_EQ(s.keyMissile, kSpace);
  EXPECT_EQ(s.keyFire, 0);
  EXPECT_EQ(s.keyChat, 20);
  press(missile, {kJoyButton3});  // a joystick button binds too
  EXPECT_EQ(s.keyMissile, kJoyButton3);
  EXPECT_EQ(s.keyFire, 0);
}

// Escape, a key pressed beside the item and a mouse click leave the binding; mouse buttons are
// never down as key codes, so a click binds none.
TEST_F(MenuKeyBindingTest, EscapeAKeyBesideAndAClickBindNothing) {
  MenuKeyBinding fire(0, 0, 0, "Fire", "", &s.keyFire);
  press(fire, {kEscape});
  press(fire, {kKeyM}, false, false);
  press(fire, {}, true);
  EXPECT_EQ(s.keyFire, kSpace);
  press(fire, {kKeyM});
  EXPECT_EQ(s.keyFire, kKeyM);
}

// A stored code beyond the key table reads as no key: its name is the empty name of code 0.
TEST_F(MenuKeyBindingTest, AStoredCodeOutsideTheTableReadsAsNoKey) {
  for (int32_t stored : {-1, 312, 100000}) {
    int32_t code = stored;
    MenuKeyBinding item(0, 0, 0, "Chat", "", &code);
    EXPECT_EQ(item.boundCode(), 0) << stored;
    item.render();  // draws the name of the code it reads, without a fatal error
  }
  int32_t code = 311;
  EXPECT_EQ(MenuKeyBinding(0, 0, 0, "Chat", "", &code).boundCode(), 311);
}
