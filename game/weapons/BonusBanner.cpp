/*
 * Draws a plate with two texts and derives its place from the time in its state, so the slide
 * needs no stored progress.
 */
#include "game/weapons/BonusBanner.h"

#include <algorithm>

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/Skin.h"

BonusBanner::BonusBanner(const std::string& newTitle, const std::string& newText, uint32_t newColour)
    : title(newTitle), text(newText), font(kiv->pResourceManager->get<FontQuad>("fontTiny")) {
  colour = newColour;
  // The skin has to be set here: tick and render read its width without a test.
  setSkin(kiv->pResourceManager->get<Skin>("hud:4"));
}

void BonusBanner::tick(double time, double dt) {
  KivBase::tick(time, dt);
  float f = std::clamp(static_cast<float>(timeInState * 2.0), 0.0f, 1.0f);
  float w = skin->width;
  // After 0.25 seconds f is 0.5 and eased 0.75, so a plate 200 wide still stands 50 left of its
  // base.
  float eased = 1.0f - (1.0f - f) * (1.0f - f);
  setPosition(basePosition.x + w * eased - w, basePosition.y, basePosition.z);
}

void BonusBanner::render() {
  Renderable::render();
  const Vec3& at = position;
  font->printAt(at.x + 2.0f, at.y, at.z, TEXT_COLOUR, FontQuad::MIDDLE, title);
  font->printAt(at.x + skin->width - 20.0f, at.y, at.z, TEXT_COLOUR,
                FontQuad::RIGHT_ALIGNED | FontQuad::MIDDLE, text);
}
