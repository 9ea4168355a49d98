#include "game/frontend/MenuButton.h"

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/Skin.h"

MenuButton::MenuButton(float x, float y, float z, const std::string& caption, const std::string& description)
    : MenuItem(x, y, z, caption, description) {}

MenuButton::~MenuButton() = default;

void MenuButton::render() {
  if (bHidden) return;
  Skin* frame = kiv->pResourceManager->get<Skin>(bHovered && !bDisabled ? "button:1" : "button:0");
  setSkin(frame);
  setScale(frame->width > 0.0f ? width / frame->width : 1.0f, 1.0f, 1.0f);
  colour = bDisabled ? 0xFF808080 : 0xFFFFFFFF;
  Renderable::render();
  if (auto* font = static_cast<FontQuad*>(kiv->pResourceManager->find("fontSmall", false)))
    font->printAt(position.x, position.y, position.z, colour, FontQuad::CENTRED | FontQuad::MIDDLE, caption);
}
