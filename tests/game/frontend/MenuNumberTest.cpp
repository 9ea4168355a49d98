// The number items: the arrows step the value within its range, any click on the item counts, and
// the kinds show it as a string of the language table, as bars, or as on/off.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/frontend/Language.h"
#include "game/frontend/MenuChoice.h"
#include "game/frontend/MenuNumber.h"
#include "game/frontend/MenuToggle.h"
#include "support/InputState.h"
#include "support/WidgetScreen.h"

namespace {

class MenuNumberTest : public testing::Test {
 protected:
  void clickAt(MenuItem& item, float x, float y) {
    pressMouseButton();
    ui.tick(item, x, y);
    holdInput();
  }

  TestEngine engine;
  WidgetScreen ui;
};

}  // namespace

// A 256-wide item at (100, 20): the arrows' centres are 24 in from its ends, at x = -4 and 204; a
// click closer than 26 to one of them steps, the value stays within 0 to 10.
TEST_F(MenuNumberTest, AClickNearAnArrowStepsTheValueWithinItsRange) {
  struct Case {
    int32_t start;
    float x, y;
    int32_t after;
  };
  const Case cases[] = {
      {5, -4, 20, 2},          // on the left arrow: one step of 3 off
      {5, -4 + 25.9f, 20, 2},  // just inside its radius
      {5, -4 + 26, 20, 5},     // on the radius: no step, still a click
      {5, -4 + 18, 34, 2},     // 18 across and 14 up: 22 away
      {5, 204, 20, 8},         // the right arrow
      {9, 204, 20, 10},        // stopped at the maximum
      {10, 204, 20, 10},       // at the maximum: no more
      {1, -4, 20, 0},          // stopped at the minimum
      {5, 100, 20, 5},         // the middle
  };
  for (const Case& c : cases) {
    int32_t value = c.start;
    MenuNumber number(100, 20, 0, "Lives", "", &value, 0, 10, 3);
    clickAt(number, c.x, c.y);
    EXPECT_EQ(value, c.after) << c.start << " at " << c.x << "," << c.y;
    EXPECT_TRUE(number.takeClicked()) << "every click on the item counts: " << c.x;
  }
  int32_t value = 5;
  MenuNumber number(100, 20, 0, "Lives", "", &value, 0, 10, 3);
  clickAt(number, 100, 40);  // above the frame
  EXPECT_FALSE(number.takeClicked());
  number.bDisabled = true;
  clickAt(number, 204, 20);
  EXPECT_EQ(value, 5);
  EXPECT_FALSE(number.takeClicked());
}

// A choice shows string firstStringId + value; a stored value outside its range shows the nearest
// end instead of a string of another table entry.
TEST_F(MenuNumberTest, AChoiceShowsItsStringAndKeepsAStoredValueInRange) {
  const int firstStringId = 119;
  const Language& language = Language::current();
  struct Case {
    int32_t value;
    int shownId;
  };
  for (const Case& c : {Case{0, 119}, Case{2, 121}, Case{-7, 119}, Case{400000, 121}}) {
    int32_t value = c.value;
    MenuChoice choice(0, 0, 0, "Detail", "", &value, 0, 2, firstStringId);
    EXPECT_EQ(choice.valueText(), language.get(c.shownId)) << c.value;
  }
}

// A toggle flips its variable on a click (with the settings applied when asked) but is no click
// for takeClicked; disabled it stays.
TEST_F(MenuNumberTest, AToggleFlipsItsVariableOnAClick) {
  bool on = false;
  MenuToggle toggle(0, 0, 0, "Show frame rate", "", &on);
  clickAt(toggle, 0, 0);
  EXPECT_TRUE(on);
  EXPECT_FALSE(toggle.takeClicked());
  clickAt(toggle, 0, 0);
  EXPECT_FALSE(on);
  ui.tick(toggle, 0, 0);
  EXPECT_FALSE(on) << "a held button flips nothing";
  clickAt(toggle, 100, 0);
  EXPECT_FALSE(on) << "beside the 50-wide box";
  toggle.bDisabled = true;
  clickAt(toggle, 0, 0);
  EXPECT_FALSE(on);
}
