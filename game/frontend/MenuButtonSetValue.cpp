/*
 * Buttons of one group share only the variable they point to. A click writes this button's value,
 * and each render compares the variable afresh, so the mark moves without the buttons knowing of
 * each other.
 */
#include "game/frontend/MenuButtonSetValue.h"

#include "engine/graphics/FontQuad.h"

MenuButtonSetValue::MenuButtonSetValue(float x, float y, float z, const std::string& caption,
                                       const std::string& description, int32_t* variable, int32_t value)
    : MenuButton(x, y, z, caption, description), pValue(variable), value(value) {
  setWidth(50);
  captionLocation = CAPTION_RIGHT;
}

void MenuButtonSetValue::onClick() {
  MenuButton::onClick();
  *pValue = value;
}

void MenuButtonSetValue::render() {
  MenuItem::render();
  if (bNoRender || *pValue != value) return;
  printOnItem(0, 0, FontQuad::CENTRED | FontQuad::MIDDLE, "\x01", colour, -4);
}
