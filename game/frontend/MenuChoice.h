// A number shown as one of a run of language strings: value v shows string firstStringId + v.
#pragma once

#include "game/frontend/MenuNumber.h"

class MenuChoice : public MenuNumber {
 public:
  // Step 1.
  MenuChoice(float x, float y, float z, const std::string& caption, const std::string& description,
             int32_t* variable, int32_t minimum, int32_t maximum, int32_t firstStringId);

  void renderValue(float x, float y, float z) override;
  // The string the value stands for; a stored value outside the range shows its nearest end.
  std::string valueText() const;

  int32_t firstStringId;
};
