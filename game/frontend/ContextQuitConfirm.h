// "Are you sure?" over the main menu, which Escape opens there: Yes (or y) closes it and the menu
// beneath, which ends the program; No (or n, or Escape) goes back to the menu. The game-wide
// object makes it once and keeps it.
#pragma once

#include "engine/screen/Context.h"

class MenuButtonClose;

class ContextQuitConfirm : public Context {
 public:
  ContextQuitConfirm();
  ~ContextQuitConfirm() override;

  // The screen beneath first, then the window and its buttons.
  void renderContents() override;

  MenuButtonClose* pYesButton;  // a child
  MenuButtonClose* pNoButton;   // a child
};
