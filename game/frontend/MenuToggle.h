// An on/off box bound to a bool: a click on it flips the variable (and applies the settings when
// asked), a check mark shows it on. A flip is no click for takeClicked.
#pragma once

#include "game/frontend/MenuItem.h"

class MenuToggle : public MenuItem {
 public:
  // 50 wide.
  MenuToggle(float x, float y, float z, const std::string& caption, const std::string& description,
             bool* variable);

  void tick(double time, double dt) override;
  void render() override;

  bool* pValue;  // the caller's, outlives the toggle
};
