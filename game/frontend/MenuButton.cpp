/*
 * Turns input into clicks: each tick runs the base item's tick, then lets a mouse click or the hot
 * key call the virtual onClick, which derived buttons extend with their own action.
 */
#include "game/frontend/MenuButton.h"

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Texture.h"
#include "engine/input/KivInput.h"

MenuButton::MenuButton(float x, float y, float z, const std::string& caption, const std::string& description)
    : MenuItem(x, y, z, caption, description) {
  setFrame(kiv->pResourceManager->get<Texture>("button"));
  captionLocation = CAPTION_CENTRE;
}

MenuButton::~MenuButton() = default;

void MenuButton::tick(double time, double dt) {
  MenuItem::tick(time, dt);
  if (bDisabled) return;
  const KivInput* input = kiv->pKivInput;
  // The else keeps a mouse click and the hot key in one tick from counting twice.
  if (bHovered && input->isMouseClicked())
    onClick();
  else if (hotKey != 0 && input->keyToChar(input->getNewKeyPress()) == hotKey)
    onClick();
}

void MenuButton::onClick() {
  bClicked = true;
  applyIfAsked();
  playClick();
}
