// The buttons: a click by the mouse or the hot key, what each kind of button does with it, and a
// disabled button that does nothing.
#include <gtest/gtest.h>

#include <string>

#include "app/Global.h"
#include "engine/core/Kiv.h"
#include "engine/input/KivInput.h"
#include "engine/screen/ContextManager.h"
#include "game/frontend/MenuButton.h"
#include "game/frontend/MenuButtonChangeContext.h"
#include "game/frontend/MenuButtonClose.h"
#include "game/frontend/MenuButtonSetValue.h"
#include "game/frontend/MenuButtonURL.h"
#include "support/FatalError.h"
#include "support/InputState.h"
#include "support/WidgetScreen.h"

namespace {

constexpr int kKeyY = 21, kKeyN = 49, kLeftShift = 42;

class MenuButtonTest : public testing::Test {
 protected:
  // One frame with the pointer on (x, y) and the given key (0: the mouse button) newly pressed.
  void pressOn(MenuButton& button, float x, float y, int key = 0) {
    if (key == 0)
      pressMouseButton();
    else
      pressKeys({key});
    ui.tick(button, x, y);
    holdInput();
  }

  TestEngine engine;
  WidgetScreen ui;
  ContextManager stack;
};

}  // namespace

// The hot key counts wherever the pointer is; a disabled button ignores the mouse and its hot key.
TEST_F(MenuButtonTest, AClickOrTheHotKeyClicksAnEnabledButtonOnly) {
  struct Case {
    bool disabled;
    float x;
    int key;
    bool clicked;
  };
  const Case cases[] = {{false, 0, 0, true},      {false, 500, 0, false}, {false, 500, kKeyY, true},
                        {false, 0, kKeyN, false}, {true, 0, 0, false},    {true, 0, kKeyY, false},
                        {true, 500, kKeyY, false}};
  for (const Case& c : cases) {
    MenuButton button(0, 0, 0, "\x02  Yes", "");
    button.hotKey = 'y';
    button.bDisabled = c.disabled;
    pressOn(button, c.x, 0, c.key);
    EXPECT_EQ(button.takeClicked(), c.clicked) << c.disabled << " " << c.x << " " << c.key;
  }
  MenuButton button(0, 0, 0, "Yes", "");
  button.hotKey = 'y';
  holdAndPress(kLeftShift, kKeyY);  // Y is no y
  ui.tick(button, 500, 0);
  EXPECT_FALSE(button.takeClicked());
}

// With the apply flag a click applies the saved options to the engine (here: the mouse speed).
TEST_F(MenuButtonTest, TheApplyFlagAppliesTheSettingsOnAClick) {
  MenuButton button(0, 0, 0, "OK", "");
  global->sensitivity = 4;
  pressOn(button, 0, 0);
  EXPECT_NE(kiv->pKivInput->sensitivity, 1.5);
  button.bApplySettings = true;
  pressOn(button, 0, 0);
  EXPECT_EQ(kiv->pKivInput->sensitivity, 1.5);
}

TEST_F(MenuButtonTest, AChangeContextButtonPushesItsTargetAndWithoutOneIsFatal) {
  Context target;
  MenuButtonChangeContext open(0, 0, 0, "Options...", "", &target);
  pressOn(open, 0, 0);
  EXPECT_TRUE(open.takeClicked());
  EXPECT_EQ(stack.top(), &target);
  stack.BasicLink::remove(&target);

  MenuButtonChangeContext nowhere(0, 0, 0, "Nowhere", "");
  const std::string message = fatalMessage([&] { pressOn(nowhere, 0, 0); });
  EXPECT_EQ(message.rfind("Error: Assertion failed.\n Statement: newContext!=NULL\n Function: "
                          "MenuButtonChangeContext::onClick()\n",
                          0),
            0u)
      << message;
}

TEST_F(MenuButtonTest, ACloseButtonFinishesTheTopAndWithCloseBelowTheScreenBeneath) {
  Context bottom, below, top;
  for (Context* c : {&bottom, &below, &top}) stack.push(c);
  MenuButtonClose close(0, 0, 0, "Cancel", "");
  pressOn(close, 0, 0);
  EXPECT_TRUE(top.bFinished);
  EXPECT_FALSE(below.bFinished);
  top.bFinished = false;
  close.bCloseBelow = true;
  pressOn(close, 0, 0);
  EXPECT_TRUE(top.bFinished);
  EXPECT_TRUE(below.bFinished);
  EXPECT_FALSE(bottom.bFinished);
  for (Context* c : {&top, &below, &bottom}) stack.BasicLink::remove(c);
}

// The page is what the main window opens once it has closed; the program ends.
TEST_F(MenuButtonTest, AWebButtonKeepsItsPageForTheExitAndEndsTheProgram) {
  MenuButtonURL web(0, 0, 0, "Documentation", "", "./readme.htm");
  pressOn(web, 0, 0);
  EXPECT_EQ(global->exitURL, "./readme.htm");
  EXPECT_TRUE(stack.bQuit);
}

TEST_F(MenuButtonTest, ASetValueButtonSetsItsValueAndOnlyWhenClicked) {
  int32_t difficulty = 0;
  MenuButtonSetValue veteran(0, 0, 0, "Veteran", "", &difficulty, 1);
  EXPECT_EQ(veteran.captionLocation, MenuItem::CAPTION_RIGHT);
  ui.tick(veteran, 0, 0);
  EXPECT_EQ(difficulty, 0);
  pressOn(veteran, 0, 0);
  EXPECT_EQ(difficulty, 1);
  EXPECT_TRUE(veteran.takeClicked());
}
