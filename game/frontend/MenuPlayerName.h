// The greeting of the main menu, "Hello, <name>!", with the hint to click it beneath. A click on
// the greeting opens the profile list; while the current slot holds no profile, it opens the name
// entry at once. The main menu gives it the two screens to make, which belong to the profile pages.
#pragma once

#include <functional>

#include "engine/core/KivBase.h"

class Context;
class TimedText;

class MenuPlayerName : public KivBase {
 public:
  using ScreenMaker = std::function<Context*()>;

  // Each maker returns a new screen that deletes itself when popped.
  MenuPlayerName(ScreenMaker makeProfileList, ScreenMaker makeNameEntry);
  ~MenuPlayerName() override;

  void tick(double time, double dt) override;

  TimedText* pGreeting;  // a child

 private:
  ScreenMaker makeProfileList;
  ScreenMaker makeNameEntry;
};
