// The main menu, the bottom of the screen stack for the whole run: the title logo over the menus'
// stars with the snow falling in front, the greeting of the current player, the buttons to the
// game, the high scores, the options and the credits, the web site and Quit. Escape asks whether
// to quit; finishing the menu ends the program. The game-wide object makes it once and keeps it.
#pragma once

#include "engine/screen/Context.h"

class MenuButton;

class ContextMainMenu : public Context {
 public:
  // The snow layer drawn after the menu, and the options screen that "Options..." opens; both the
  // game-wide object's.
  ContextMainMenu(Context* snow, Context* options);
  ~ContextMainMenu() override;

  // The children, then the screen of each of the three buttons that was clicked.
  void tickContents(double time, double dt) override;

  MenuButton* pStartButton;       // a child
  MenuButton* pHighScoresButton;  // a child
  MenuButton* pCreditsButton;     // a child
};
