// The game's screens as the windowed tests tell them on a screenshot: the places where their
// widgets stand on the field of 800 by 600 (origin at the centre, y up), lit or not.
#pragma once

#include "support/GameWindow.h"

// The bottom row of the menus: Back or Cancel at the left, Help in the middle, Next at the right.
inline constexpr float kBottomRowY = -260;

// The main menu's four buttons down the middle: Save the World, Hall of Fame, Options..., Credits.
inline bool mainMenuButtonsShown(const Screenshot& s) {
  for (float y : {-50.0f, -100.0f, -150.0f, -200.0f})
    if (!buttonAt(s, 0, y)) return false;
  return true;
}

// Past the studio logo (Fire) and the intro (Escape): the screenshot of the main menu, or the last
// one taken within the time.
inline Screenshot toTheMainMenu(GameWindow& window, double seconds) {
  window.press("space");
  window.press("Escape");
  return window.waitForPicture(mainMenuButtonsShown, seconds);
}

// A caption of a choice at the left of its box.
inline bool captionAt(const Screenshot& s, float x, float y) {
  return s.lit(pixelX(x), pixelY(y) - 8, pixelX(x + 170), pixelY(y) + 8, 90) > 150;
}

// The game mode page: its four choices down the left and Cancel, Help and Next at the bottom.
inline bool gameModeShown(const Screenshot& s) {
  for (float y : {150.0f, 75.0f, 0.0f, -75.0f})
    if (!captionAt(s, -170, y)) return false;
  return buttonAt(s, -300, kBottomRowY, 128) && buttonAt(s, 0, kBottomRowY, 128) &&
         buttonAt(s, 300, kBottomRowY, 128);
}

// The solo menu: the new mission's choice at the left, the career window at the right, Back and
// Next, and no Help between them.
inline bool soloMenuShown(const Screenshot& s) {
  return captionAt(s, -270, 75) && s.lit(pixelX(100), pixelY(100), pixelX(340), pixelY(-100), 40) > 20000 &&
         buttonAt(s, -300, kBottomRowY, 128) && buttonAt(s, 300, kBottomRowY, 128) &&
         !buttonAt(s, 0, kBottomRowY, 128);
}

// The heads-up display: its panels in the top left and the bottom left corners.
inline bool hudShown(const Screenshot& s) {
  return s.lit(0, 0, 250, 28, 40) > 2000 && s.lit(0, 575, 185, 600, 40) > 2000;
}
