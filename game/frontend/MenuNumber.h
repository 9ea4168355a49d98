// A number bound to an int, stepped by clicks on the arrows at its ends: the left one takes a
// step off, the right one adds one, and the value stays within its range. Any click on the item
// counts as a change (the settings applied when asked, the sound, the clicked flag). The kinds of
// number show the value their own way (renderValue).
#pragma once

#include <cstdint>
#include <string>

#include "game/frontend/MenuItem.h"

class MenuNumber : public MenuItem {
 public:
  // A click this close to an arrow's centre (squared: 676) steps the value.
  static constexpr float ARROW_RADIUS = 26.0f;

  MenuNumber(float x, float y, float z, const std::string& caption, const std::string& description,
             int32_t* variable, int32_t minimum, int32_t maximum, int32_t step);

  void tick(double time, double dt) override;
  void render() override;
  virtual void renderValue(float x, float y, float z);

  // The bound value brought into the range: what the item shows and what tables are indexed with.
  int32_t clampedValue() const;

  int32_t* pValue;  // the caller's, outlives the item
  int32_t minimum;
  int32_t maximum;
  int32_t step;

 protected:
  // A text centred both ways at the point with the item's rotation, in its colour, with the
  // shadow when the item has one.
  void printValue(float x, float y, float z, const std::string& text);
};
