#include "game/weapons/EffectFloatingText.h"

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/FontQuad.h"

EffectFloatingText::EffectFloatingText(float x, float y, float z, const std::string& newText,
                                       uint32_t newColour, double newLifetime)
    : TimedText(x, y, z, newText, kiv->pResourceManager->get<FontQuad>("fontSmallOutline"), newColour) {
  bShadow = false;
  lifetime = newLifetime;
  fadeOut = FADE_OUT;
  // Centred, and raised by a capital's height so that the figure stands on its point.
  printFlags = FontQuad::CENTRED | FontQuad::CAP_HEIGHT;
}

void EffectFloatingText::tick(double time, double dt) {
  TimedText::tick(time, dt);
  setPosition(position.x, position.y + static_cast<float>(64.0 * dt), position.z);
}
