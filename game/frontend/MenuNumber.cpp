/*
 * Turns a click on the item into a step of the bound int, held between minimum and maximum, then
 * applies the settings, plays the sound and raises bClicked. Drawing lets the virtual renderValue
 * show the value and adds the arrows, which fade with the highlight.
 */
#include "game/frontend/MenuNumber.h"

#include <algorithm>

#include "engine/core/Kiv.h"
#include "engine/graphics/FontQuad.h"
#include "engine/input/KivInput.h"

MenuNumber::MenuNumber(float x, float y, float z, const std::string& caption, const std::string& description,
                       int32_t* variable, int32_t minimum, int32_t maximum, int32_t step)
    : MenuItem(x, y, z, caption, description),
      pValue(variable),
      minimum(minimum),
      maximum(maximum),
      step(step) {}

void MenuNumber::tick(double time, double dt) {
  MenuItem::tick(time, dt);
  if (bDisabled || !bHovered || !kiv->pKivInput->isMouseClicked()) return;
  Vec3 mouse;
  if (currentMouse(&mouse)) {
    const float half = frameWidth() / 2;
    auto near = [&](float dx) {
      // The arrow centres are given in the item's own space and mapped through world, so they
      // follow its rotation and scale. At width 256 they lie at -104 and 104.
      const Vec3 centre = plat::math::transformCoord(Vec3{dx, 0, 0}, world);
      const float x = mouse.x - centre.x, y = mouse.y - centre.y;
      return x * x + y * y < ARROW_RADIUS * ARROW_RADIUS;
    };
    // The left arrow is tested first, so on an item narrow enough for the circles to overlap it
    // wins.
    if (near(24 - half))
      *pValue -= step;
    else if (near(half - 24))
      *pValue += step;
  }
  *pValue = std::min(std::max(*pValue, minimum), maximum);
  // The value is already stepped and clamped here, so the settings are applied with the final
  // number. A click between the arrows gets here too and pulls a stored value outside the range
  // back into it.
  applyIfAsked();
  playClick();
  bClicked = true;
}

void MenuNumber::render() {
  MenuItem::render();
  if (bNoRender) return;
  renderValue(position.x, position.y, position.z);
  if (bDisabled || highlight <= 0) return;
  const uint32_t arrowColour = (colourHover & 0x00FFFFFF) | static_cast<uint32_t>(255 * highlight) << 24;
  const float inset = frameWidth() / 2 - 15;
  const int32_t value = clampedValue();
  // An arrow is drawn only while there is room to step its way; at 0 in a range of 0 to 10 only
  // the right one shows.
  if (value > minimum)
    pFont->printAt(position.x - inset, position.y, position.z, arrowColour, FontQuad::MIDDLE, "\x04");
  if (value < maximum)
    pFont->printAt(position.x + inset, position.y, position.z, arrowColour,
                   FontQuad::RIGHT_ALIGNED | FontQuad::MIDDLE, "\x05");
}

void MenuNumber::renderValue(float x, float y, float z) {
  printValue(x, y, z, Kiv::format("%d", *pValue));
}

int32_t MenuNumber::clampedValue() const {
  return std::min(std::max(*pValue, minimum), maximum);
}

void MenuNumber::printValue(float x, float y, float z, const std::string& text) {
  // Position, rotation and colour are passed on, but not the item's scale.
  Renderable at;
  at.colour = colour;
  at.setRotation(rotation.x, rotation.y, rotation.z);
  at.setPosition(x, y, z);
  const uint32_t flags = FontQuad::CENTRED | FontQuad::MIDDLE;
  if (bShadow)
    pFont->printShadowed(&at, flags, text, 0, -4, 0, 0x40000000);
  else
    pFont->print(&at, flags, text);
}
