// A clickable button: the sprite "button" stretched to the item's width (its hover skin while the
// pointer is on it) with its caption centred in the small font, drawn dimmed while disabled and not
// at all while hidden.
#pragma once

#include "game/frontend/MenuItem.h"

class MenuButton : public MenuItem {
 public:
  MenuButton(float x, float y, float z, const std::string& caption, const std::string& description);
  ~MenuButton() override;

  void render() override;
};
