// What the game's code asks of the game-wide object, which lives above it: the saved options
// applied to the engine services, and the page that the main window opens in the browser once it
// has closed. The game-wide object is the one implementation; `running` points at it while it lives.
#pragma once

#include <string>

class GameGlobal {
 public:
  virtual ~GameGlobal();

  // The saved options into the display, the sound and the input (a new screen size or window
  // mode makes the display again).
  virtual void applySettings() = 0;
  virtual void setExitPage(const std::string& url) = 0;

  static GameGlobal* running;
};
