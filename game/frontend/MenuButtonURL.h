// A button that leaves the game for a web page: a click makes the page the one to open after the
// window has closed and ends the program. A relative page is a file beside the executable.
#pragma once

#include "game/frontend/MenuButton.h"

class MenuButtonURL : public MenuButton {
 public:
  MenuButtonURL(float x, float y, float z, const std::string& caption, const std::string& description,
                const std::string& page = "");

  void onClick() override;

  std::string url;
};
