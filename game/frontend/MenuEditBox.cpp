/*
 * Edits its own copy of the text and writes it out to the caller's buffer on each tick while
 * hovered and enabled. The buffer is read only at construction, so a later change made there by
 * the caller is not picked up and is overwritten by the next such tick.
 */
#include "game/frontend/MenuEditBox.h"

#include <cmath>
#include <cstring>

#include "engine/core/Kiv.h"
#include "engine/graphics/FontQuad.h"
#include "engine/input/KivInput.h"

MenuEditBox::MenuEditBox(float x, float y, float z, const std::string& caption,
                         const std::string& description, char* buffer, int32_t maxLength)
    : MenuItem(x, y, z, caption, description),
      allowedCharacters(defaultAllowedCharacters()),
      text(buffer, strnlen(buffer, static_cast<size_t>(maxLength > 0 ? maxLength : 0))),
      maxLength(maxLength),
      pBuffer(buffer) {}

std::string MenuEditBox::defaultAllowedCharacters() {
  std::string allowed;
  for (char c = ' '; c <= '}'; ++c)
    if (c != '`') allowed += c;
  return allowed;
}

void MenuEditBox::tick(double time, double dt) {
  MenuItem::tick(time, dt);
  if (bDisabled || !bHovered) {
    bCursorVisible = false;
    return;
  }
  for (const char typed : kiv->pKivInput->typedText) {
    if (typed == 8) {
      if (!text.empty()) text.pop_back();
    } else if (typed != 0 && static_cast<int32_t>(text.size()) < maxLength &&
               allowedCharacters.find(typed) != std::string::npos) {
      text += typed;
    }
  }
  // The extra byte is the terminator. At the full limit this writes maxLength + 1 bytes, which is
  // why the buffer needs that size.
  std::memcpy(pBuffer, text.c_str(), text.size() + 1);
  // Eighths of a second alternate: shown from 0 to 0.125, hidden until 0.25.
  bCursorVisible = static_cast<int64_t>(std::floor(time * 8)) % 2 == 0;
}

void MenuEditBox::render() {
  MenuItem::render();
  if (bNoRender) return;
  // Measured with the cursor, so the text stands still while it blinks.
  const int32_t width = pFont->measure(text + "_", false).width;
  pFont->printShadowedAt(position.x - static_cast<float>(width / 2), position.y, position.z, colour,
                         FontQuad::MIDDLE, bCursorVisible ? text + "_" : text, 0, -4, 0, 0x40000000);
}
