// The game's screens as the windowed tests tell them on a screenshot: the places where their
// widgets stand on the field of 800 by 600 (origin at the centre, y up), lit or not.
#pragma once

#include <cstdint>

#include "support/GameWindow.h"

// The bottom row of the menus: Back or Cancel at the left, Help in the middle, Next at the right.
inline constexpr float kBottomRowY = -260;

// The main menu's four buttons down the middle: Save the World, Hall of Fame, Options..., Credits.
inline bool mainMenuButtonsShown(const Screenshot& s) {
  for (float y : {-50.0f, -100.0f, -150.0f, -200.0f})
    if (!buttonAt(s, 0, y)) return false;
  return true;
}

// The studio logo lit at the centre, black above and below it.
inline bool logoShown(const Screenshot& s) {
  return s.lit(150, 175, 650, 425, 60) > 2000 && s.lit(0, 0, 800, 120, 20) == 0 &&
         s.lit(0, 480, 800, 600, 20) == 0;
}

// Stars all over: many small lights in each quarter of the screen.
inline bool starsEverywhere(const Screenshot& s) {
  for (int q = 0; q < 4; ++q) {
    const int left = (q % 2) * 400, top = (q / 2) * 300;
    if (s.lit(left, top, left + 400, top + 300, 90) < 100) return false;
  }
  return true;
}

// The intro, held on its stars: stars all over and no menu.
inline bool introShown(const Screenshot& s) {
  return starsEverywhere(s) && !mainMenuButtonsShown(s);
}

// Past the studio logo (Fire) and the intro (Escape), each seen before its key: the screenshot of
// the main menu, or the last look of the first screen that did not come. The game's opening is
// held (kHoldOpening), so neither goes by itself before it is seen.
inline Screenshot toTheMainMenu(GameWindow& window, double seconds = kPatienceSeconds) {
  struct Step {
    bool (*shown)(const Screenshot&);
    const char* key;
  };
  for (const Step& step : {Step{logoShown, "space"}, Step{introShown, "Escape"}}) {
    const Screenshot seen = window.waitForPicture(step.shown, seconds);
    if (!step.shown(seen)) return seen;
    window.press(step.key);
  }
  return window.waitForPicture(mainMenuButtonsShown, seconds);
}

// A window of the dialogs' frame, width by height at the centre: its purple inside and its edges.
inline bool dialogShown(const Screenshot& s, int width, int height) {
  const int left = pixelX(static_cast<float>(-width / 2)), right = pixelX(static_cast<float>(width / 2));
  const int top = pixelY(static_cast<float>(height / 3)), bottom = pixelY(static_cast<float>(-height / 3));
  const int edge = (bottom - top) * 3 / 4;
  const uint32_t inside = s.at(left + 20, pixelY(0));
  return s.lit(left - 2, top, left + 3, bottom, 40) > edge &&
         s.lit(right - 3, top, right + 2, bottom, 40) > edge && (inside >> 16 & 0xFF) > 30 &&
         (inside & 0xFF) > 50 && (inside >> 8 & 0xFF) < (inside >> 16 & 0xFF);
}

// The question before the game ends (Escape on the main menu): its window of 384 by 256.
inline bool quitConfirmShown(const Screenshot& s) {
  return dialogShown(s, 384, 256);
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

// The first run's name entry over the menu: its window of 640 by 256.
inline bool nameEntryShown(const Screenshot& s) {
  return dialogShown(s, 640, 256);
}

// A page of the network wizard's chain: Cancel on the left and Next or Finish on the right of the
// bottom row.
inline bool wizardPageShown(const Screenshot& s) {
  return buttonAt(s, -300, kBottomRowY, 128) && buttonAt(s, 300, kBottomRowY, 128);
}

// The network configuration: the connection and the players' boxes, one above the other at the
// centre.
inline bool networkConfigurationShown(const Screenshot& s) {
  return wizardPageShown(s) && buttonAt(s, 0, 100, 256) && buttonAt(s, 0, 50, 256);
}

// The location map: the world map of 512 by 256 at the centre, most of it lit, over Cancel
// (Finish may be off).
inline bool locationMapShown(const Screenshot& s) {
  return buttonAt(s, -300, kBottomRowY, 128) &&
         s.lit(pixelX(-250), pixelY(120), pixelX(250), pixelY(-120), 40) > 500 * 240 / 2;
}

// The game mode page, and no location map over it.
inline bool gameModePageShown(const Screenshot& s) {
  return gameModeShown(s) && !locationMapShown(s);
}

// A new game opens with its story: Escape on each look that is not yet the heads-up display ends
// the story stack it shows, as a player skips them. An Escape more, once the play has begun,
// opens the pause menu, which leaves the display's corners as they stand. The screenshot of the
// play, or the last look.
inline Screenshot pastTheStory(GameWindow& window, double seconds = kPatienceSeconds) {
  return window.waitForPicture(
      [&window](const Screenshot& s) {
        if (hudShown(s)) return true;
        window.press("Escape");
        return false;
      },
      seconds);
}
