// The edit box: typing over it within the limit and the allowed characters, Backspace, the buffer
// always terminated, and the blinking cursor.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/frontend/MenuEditBox.h"
#include "support/InputState.h"
#include "support/WidgetScreen.h"

namespace {

constexpr int kKeyA = 30, kKeyB = 48, kGrave = 41, kBackslash = 43, kKey5 = 6, kBackspace = 14,
              kLeftShift = 42;

class MenuEditBoxTest : public testing::Test {
 protected:
  void type(MenuEditBox& box, int key, bool shifted = false, bool over = true) {
    if (shifted)
      holdAndPress(kLeftShift, key);
    else
      pressKeys({key});
    ui.tick(box, over ? 0.0f : 400.0f, 0);
    holdInput();
  }

  TestEngine engine;
  WidgetScreen ui;
};

}  // namespace

// A name box of 4: the grave accent and the tilde are refused, "%" and "|" are text like any other,
// a full box takes nothing more, Backspace on an empty box does nothing.
TEST_F(MenuEditBoxTest, TypingFollowsTheFilterAndTheLimit) {
  char buffer[5] = "ab";
  MenuEditBox box(0, 0, 0, "Name", "", buffer, 4);
  EXPECT_EQ(box.text, "ab");
  struct Step {
    int key;
    bool shifted;
    const char* after;
  };
  const Step steps[] = {{kKeyA, true, "abA"},       {kGrave, false, "abA"},     {kGrave, true, "abA"},
                        {kKey5, true, "abA%"},      {kBackslash, true, "abA%"}, {kBackspace, false, "abA"},
                        {kBackslash, true, "abA|"}, {kBackspace, false, "abA"}, {kBackspace, false, "ab"},
                        {kBackspace, false, "a"},   {kBackspace, false, ""},    {kBackspace, false, ""},
                        {kKeyB, false, "b"}};
  for (const Step& s : steps) {
    type(box, s.key, s.shifted);
    EXPECT_EQ(box.text, s.after) << s.key << (s.shifted ? " with Shift" : "");
    EXPECT_STREQ(buffer, s.after);
  }
  type(box, kKeyA, false, false);
  EXPECT_EQ(box.text, "b") << "typing beside the box";
  box.bDisabled = true;
  type(box, kKeyA);
  EXPECT_EQ(box.text, "b");
  EXPECT_FALSE(box.bCursorVisible);
}

// Whatever was typed between two frames is taken in order, Backspace among it, with the same filter
// and limit: a slow frame loses no letter.
TEST_F(MenuEditBoxTest, EverythingTypedBetweenTwoFramesIsTakenInOrder) {
  char buffer[16] = "";
  MenuEditBox box(0, 0, 0, "Keyword", "", buffer, 6);
  typeText("Ab\bc`%\xE9xyz");
  ui.tick(box, 0, 0);
  EXPECT_EQ(box.text, "Ac%xyz") << "the grave accent and the e-acute refused, the limit kept";
  EXPECT_STREQ(buffer, "Ac%xyz");
  typeText("\b\b\b\bQ");
  ui.tick(box, 0, 0);
  EXPECT_EQ(box.text, "AcQ");
}

// A buffer that is not terminated within the limit starts with the first maxLength characters.
TEST_F(MenuEditBoxTest, AnUnterminatedBufferIsReadUpToTheLimitOnly) {
  char buffer[8] = {'w', 'x', 'y', 'z', 'q', 'q', 'q', 'q'};
  MenuEditBox box(0, 0, 0, "Keyword", "", buffer, 3);
  EXPECT_EQ(box.text, "wxy");
  ui.tick(box, 0, 0);
  EXPECT_STREQ(buffer, "wxy");
}

// Half-period 1/8 s of the screen's clock while the pointer is on the box; gone beside it.
TEST_F(MenuEditBoxTest, TheCursorBlinksAtFourHertzWhileTheBoxCanBeTypedInto) {
  char buffer[16] = "";
  MenuEditBox box(0, 0, 0, "Name", "", buffer, 15);
  const bool expected[] = {true, false, true, false, true};
  ui.tick(box, 0, 0, 0.0625);  // t = 1/16
  for (bool visible : expected) {
    EXPECT_EQ(box.bCursorVisible, visible) << ui.time;
    ui.tick(box, 0, 0, 0.125);
  }
  ui.tick(box, 400, 0, 0.125);
  EXPECT_FALSE(box.bCursorVisible);
}
