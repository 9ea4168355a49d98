// A button that closes the screen on top of the stack, and with bCloseBelow the one beneath it too.
#pragma once

#include "game/frontend/MenuButton.h"

class MenuButtonClose : public MenuButton {
 public:
  MenuButtonClose(float x, float y, float z, const std::string& caption, const std::string& description,
                  bool closeBelow = false);

  void onClick() override;

  bool bCloseBelow;
};
