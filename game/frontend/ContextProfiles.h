// The list of the player profiles, opened by the main menu's greeting.
// For now the least of it: a screen over the menus' stars that deletes itself when popped and that
// Escape closes.
#pragma once

#include "engine/screen/Context.h"

class ContextProfiles : public Context {
 public:
  ContextProfiles();
  ~ContextProfiles() override;
};
