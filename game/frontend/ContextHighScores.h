// The local high-score table behind the main menu's Hall of Fame button.
// For now the least of it: a screen over the menus' stars that deletes itself when popped and that
// Escape closes.
#pragma once

#include "engine/screen/Context.h"

class ContextHighScores : public Context {
 public:
  ContextHighScores();
  ~ContextHighScores() override;
};
