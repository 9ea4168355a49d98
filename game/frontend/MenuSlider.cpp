#include "game/frontend/MenuSlider.h"

#include "engine/graphics/FontQuad.h"

MenuSlider::MenuSlider(float x, float y, float z, const std::string& caption, const std::string& description,
                       int32_t* variable, int32_t minimum, int32_t maximum)
    : MenuNumber(x, y, z, caption, description, variable, minimum, maximum, 1) {}

void MenuSlider::renderValue(float, float, float) {
  // A stored value beyond the range draws no more bars than the range has.
  const int32_t bars = clampedValue();
  for (int32_t i = 0; i < bars; ++i)
    printOnItem(-84.0f + 7.0f * static_cast<float>(i), 0, FontQuad::CENTRED | FontQuad::MIDDLE, "|", colour,
                -4);
}
