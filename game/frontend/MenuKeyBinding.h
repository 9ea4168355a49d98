// One key binding of the controls page: while the pointer is on it, the first key code newly
// pressed (keyboard or joystick; Escape excepted) becomes the binding, taken away from any other
// of the seven bindings that held it. The bound key's name is shown on the item. Mouse buttons are
// never down as key codes, so a click binds nothing.
#pragma once

#include <cstdint>

#include "game/frontend/MenuItem.h"

class MenuKeyBinding : public MenuItem {
 public:
  MenuKeyBinding(float x, float y, float z, const std::string& caption, const std::string& description,
                 int32_t* keyCode);

  void tick(double time, double dt) override;
  void render() override;

  // The bound code, or 0 (no key) for a stored code outside 0 to 311.
  int32_t boundCode() const;

  int32_t* pValue;  // the caller's, outlives the item
};
