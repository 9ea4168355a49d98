// One button of a group that sets a variable to a value each (a radio button): a small frame with
// its caption to the right and a check mark while the variable holds its value.
#pragma once

#include <cstdint>

#include "game/frontend/MenuButton.h"

class MenuButtonSetValue : public MenuButton {
 public:
  // 50 wide, the caption right of the frame.
  MenuButtonSetValue(float x, float y, float z, const std::string& caption, const std::string& description,
                     int32_t* variable, int32_t value);

  void onClick() override;
  void render() override;

  int32_t* pValue;  // the caller's, outlives the button
  int32_t value;
};
