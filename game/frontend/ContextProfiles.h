// The list of the players' profiles, a dialog over the screen beneath: a click on a name makes it
// the current profile; Add opens the name entry for a new one (at most 8 from here), Delete
// removes the current one (never the last), Done or Escape closes the list.
#pragma once

#include "engine/core/MathHelpers.h"
#include "engine/screen/Context.h"

class MenuButton;

class ContextProfiles : public Context {
 public:
  static constexpr int MAX_PROFILES = 8;

  ContextProfiles();

  void tickContents(double time, double dt) override;
  void renderContents() override;

  // Row i of the list: left -150, right 150, top 150 - 30i, bottom 120 - 30i (top above bottom).
  // A point is on it from the left edge to short of the right one, from the top edge down to
  // short of the bottom one.
  static RectF getRowRect(int i);
  static bool isOnRow(int i, float x, float y);

  MenuButton* addButton;
  MenuButton* deleteButton;
  MenuButton* doneButton;
};
