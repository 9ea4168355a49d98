// A push button: the frame of the texture "button" with its caption centred on it. A new press of
// a mouse button while the pointer is on it, or its hot key typed anywhere, is a click (onClick):
// the clicked flag, the settings applied when the screen asks for it, and the click sound. The
// kinds of button add what a click does besides.
#pragma once

#include "game/frontend/MenuItem.h"

class MenuButton : public MenuItem {
 public:
  MenuButton(float x, float y, float z, const std::string& caption, const std::string& description);
  ~MenuButton() override;

  void tick(double time, double dt) override;
  virtual void onClick();

  char hotKey = 0;  // the character typed; 0 for none
};
