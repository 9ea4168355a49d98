/*
 * Flips the bound bool on a click while hovered and enabled, and draws the mark straight from that
 * bool, so a change made elsewhere shows too.
 */
#include "game/frontend/MenuToggle.h"

#include "engine/core/Kiv.h"
#include "engine/graphics/FontQuad.h"
#include "engine/input/KivInput.h"

MenuToggle::MenuToggle(float x, float y, float z, const std::string& caption, const std::string& description,
                       bool* variable)
    : MenuItem(x, y, z, caption, description), pValue(variable) {
  // The base constructor has already made both frames 256 wide; this narrows them to a box.
  setWidth(50);
}

void MenuToggle::tick(double time, double dt) {
  MenuItem::tick(time, dt);
  if (!bHovered || bDisabled || !kiv->pKivInput->isMouseClicked()) return;
  *pValue = !*pValue;
  playClick();
  // Runs after the flip, so the settings are applied with the new value.
  applyIfAsked();
}

void MenuToggle::render() {
  MenuItem::render();
  if (!bNoRender && *pValue) printOnItem(0, 0, FontQuad::CENTRED | FontQuad::MIDDLE, "\x01", colour, 0);
}
