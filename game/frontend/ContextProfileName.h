// The name entry of a new player profile, opened at once while the current slot holds none.
// For now the least of it: a screen over the menus' stars that deletes itself when popped and that
// Escape closes.
#pragma once

#include "engine/screen/Context.h"

class ContextProfileName : public Context {
 public:
  ContextProfileName();
  ~ContextProfileName() override;
};
