// The name entry for a new profile, a dialog over the screen beneath: the typed name with a
// blinking cursor, at most 15 printable characters (neither the grave accent nor the tilde);
// Enter or OK makes the profile, current, with the in-game help switched on. Escape does not close
// it: it closes only with a new profile.
#pragma once

#include <string>

#include "engine/screen/Context.h"

class MenuButton;
class TimedText;

class ContextProfileName : public Context {
 public:
  static constexpr int MAX_LENGTH = 15;

  ContextProfileName();

  void tickContents(double time, double dt) override;
  void renderContents() override;

  // Whether a typed character may go into a name.
  static bool isAllowed(char c);

  MenuButton* okButton;
  TimedText* nameText;
  std::string name;
};
