/*
 * Waits for a key press while the item is hovered and stores its code through pValue, first
 * clearing that code from the running settings' bindings. The name is drawn over the base item and
 * looked up through boundCode.
 */
#include "game/frontend/MenuKeyBinding.h"

#include "engine/core/Kiv.h"
#include "engine/graphics/FontQuad.h"
#include "engine/input/KivInput.h"
#include "game/core/SavedSettings.h"

namespace {
constexpr int32_t kEscape = 1;
}

MenuKeyBinding::MenuKeyBinding(float x, float y, float z, const std::string& caption,
                               const std::string& description, int32_t* keyCode)
    : MenuItem(x, y, z, caption, description), pValue(keyCode) {}

void MenuKeyBinding::tick(double time, double dt) {
  MenuItem::tick(time, dt);
  if (!bHovered) return;
  const int32_t code = kiv->pKivInput->getNewKeyPress();
  if (code == 0 || code == kEscape) return;
  if (SavedSettings* s = SavedSettings::running) {
    // Clearing comes before the store because pValue may point at one of these seven; the other
    // order would wipe the new binding.
    for (int32_t* binding :
         {&s->keyUp, &s->keyDown, &s->keyLeft, &s->keyRight, &s->keyFire, &s->keyMissile, &s->keyChat})
      if (*binding == code) *binding = 0;
  }
  *pValue = code;
}

int32_t MenuKeyBinding::boundCode() const {
  // Keeps the name lookup within the key table; the stored value itself is not changed.
  return *pValue >= 0 && *pValue < KivInput::kKeyCodes ? *pValue : 0;
}

void MenuKeyBinding::render() {
  MenuItem::render();
  if (bNoRender) return;
  printOnItem(0, 0, FontQuad::CENTRED | FontQuad::MIDDLE, kiv->pKivInput->getKeyName(boundCode()), colour,
              -1);
}
