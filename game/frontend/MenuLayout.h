// The places that the menu screens share: the title on the top line, the bottom row of buttons
// (Back or Cancel on the left, Help in the middle, Next on the right, each 128 wide) and the small
// description lines beside a choice; and what makes a screen a menu page: the menus' star field
// behind it and its deletion when popped. Lines and columns are integer halves of the field.
#pragma once

#include <string>

class Context;
class MenuButton;
class TimedText;

class MenuLayout {
 public:
  static float titleLine();     // fovHeight/2 - 50
  static float bottomLine();    // 40 - fovHeight/2
  static float leftColumn();    // 100 - fovWidth/2
  static float rightColumn();   // fovWidth/2 - 100
  static float halfWidth();     // fovWidth/2
  static float quarterWidth();  // fovWidth/4

  // Deleted when popped, standing on the shared star field (while there is one).
  static void makeMenuPage(Context& screen);
  // Each is added to the screen as its last child and returned.
  // In "fontLarge", white, centred both ways on the title line.
  static TimedText* addTitle(Context& screen, const std::string& text);
  // The button (made where it stands) 128 wide.
  static MenuButton* addBottomButton(Context& screen, MenuButton* button);
  // Back or Cancel (by its language string) on the left of the bottom row: closes the screen.
  static MenuButton* addCloseButton(Context& screen, int textId);
  // In "fontSmall", 0xFF406080, left-aligned at (x, y), without shadow.
  static TimedText* addDescription(Context& screen, float x, float y, const std::string& text);
};
