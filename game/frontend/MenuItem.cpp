#include "game/frontend/MenuItem.h"

#include <cmath>

#include "engine/core/DisplayField.h"
#include "engine/core/Kiv.h"
#include "engine/input/KivInput.h"

MenuItem::MenuItem(float x, float y, float z, const std::string& caption, const std::string& description)
    : caption(caption), description(description) {
  setPosition(x, y, z);
}

MenuItem::~MenuItem() = default;

void MenuItem::tick(double time, double dt) {
  KivInput* input = kiv->pKivInput;
  if (input != nullptr) {
    // The input's pointer counts from the field's bottom-left corner.
    DisplayField field = displayField();
    handlePointer(input->pointerPos[0] - field.fovWidth / 2, input->pointerPos[1] - field.fovHeight / 2,
                  input->isMouseClicked());
  }
  Renderable::tick(time, dt);
}

bool MenuItem::takeClicked() {
  bool clicked = bClicked;
  bClicked = false;
  return clicked;
}

bool MenuItem::isOver(float x, float y) const {
  return std::fabs(x - position.x) <= width / 2 && std::fabs(y - position.y) <= HEIGHT / 2;
}

void MenuItem::handlePointer(float x, float y, bool pressed) {
  bHovered = !bHidden && isOver(x, y);
  if (bHovered && pressed && !bDisabled) bClicked = true;
}
