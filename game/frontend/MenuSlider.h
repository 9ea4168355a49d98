// A number shown as a row of bars, one per unit (a volume, a sensitivity).
#pragma once

#include "game/frontend/MenuNumber.h"

class MenuSlider : public MenuNumber {
 public:
  // Step 1.
  MenuSlider(float x, float y, float z, const std::string& caption, const std::string& description,
             int32_t* variable, int32_t minimum, int32_t maximum);

  // Bar i (from 0) centred at the item's transform of (-84 + 7 i, 0); none for 0 or less.
  void renderValue(float x, float y, float z) override;
};
