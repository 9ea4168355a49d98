#include <gtest/gtest.h>

#include "game/frontend/MenuItem.h"
#include "support/TestEngine.h"

// A 256 x 32 item at (100, -50): a press counts only on its frame, shown and enabled, and once.
TEST(MenuItemTest, APressOnTheShownEnabledFrameIsOneClick) {
  TestEngine engine;
  struct Case {
    float x, y;
    bool disabled, hidden;
    bool hovered, clicked;
  };
  const Case cases[] = {{100, -50, false, false, true, true},   {227, -35, false, false, true, true},
                        {229, -50, false, false, false, false}, {100, -67, false, false, false, false},
                        {100, -50, true, false, true, false},   {100, -50, false, true, false, false}};
  for (const Case& c : cases) {
    MenuItem item(100, -50, 0, "Caption", "");
    item.bDisabled = c.disabled;
    item.bHidden = c.hidden;
    item.handlePointer(c.x, c.y, true);
    EXPECT_EQ(item.bHovered, c.hovered) << c.x << "," << c.y;
    EXPECT_EQ(item.takeClicked(), c.clicked) << c.x << "," << c.y;
    EXPECT_FALSE(item.takeClicked()) << "a click is taken once";
    item.handlePointer(c.x, c.y, false);
    EXPECT_FALSE(item.takeClicked()) << "holding the button is no new click";
  }
}
