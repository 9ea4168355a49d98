// The solo game's page: continue the current profile's saved mission or start a new one at a
// chosen difficulty (Superstar Hero once unlocked), and the profile's career pages. Next closes
// the page and starts the local session, which runs the game.
#pragma once

#include <cstdint>

#include "engine/screen/Context.h"

class MenuButton;
class MenuButtonSetValue;

class ContextSoloMenu : public Context {
 public:
  enum Choice { CONTINUE = 0, NEW_MISSION = 1 };

  ContextSoloMenu();

  void tickContents(double time, double dt) override;

  MenuButton* startButton;
  MenuButtonSetValue* continueButton;
  MenuButtonSetValue* rookieButton;
  MenuButtonSetValue* veteranButton;
  MenuButtonSetValue* superstarButton;
  MenuButton* medalsButton;
  MenuButton* statisticsButton;
  MenuButton* unlockablesButton;
  int32_t choice = CONTINUE;
};
