// A button that opens a screen: a click pushes its target on the screen stack.
#pragma once

#include "game/frontend/MenuButton.h"

class Context;

class MenuButtonChangeContext : public MenuButton {
 public:
  MenuButtonChangeContext(float x, float y, float z, const std::string& caption,
                          const std::string& description, Context* target = nullptr);

  // A click without a target is fatal.
  void onClick() override;

  Context* pTarget;  // not owned
};
