// The game-mode screen behind the main menu's first button, where the player picks how to play.
// For now the least of it: a screen over the menus' stars that deletes itself when popped and that
// Escape closes.
#pragma once

#include "engine/screen/Context.h"

class ContextGameMode : public Context {
 public:
  ContextGameMode();
  ~ContextGameMode() override;
};
