#include "game/weapons/EffectFloatingText.h"

#include <algorithm>

EffectFloatingText::EffectFloatingText(float x, float y, float z, const std::string& newText,
                                       uint32_t newColour, double newLifetime)
    : text(newText), lifetime(newLifetime), baseColour(newColour) {
  colour = newColour;
  bSkipVisibility = true;
  setPosition(x, y, z);
}

void EffectFloatingText::tick(double time, double dt) {
  KivBase::tick(time, dt);
  if (timeInState >= lifetime) {
    bDead = true;
    return;
  }
  double left = lifetime - timeInState;
  double k = left < fadeOut ? left / fadeOut : 1.0;
  auto alpha = static_cast<uint32_t>(std::clamp(k, 0.0, 1.0) * static_cast<double>(baseColour >> 24));
  colour = (baseColour & 0x00FFFFFF) | (alpha << 24);
  setPosition(position.x, position.y + static_cast<float>(64.0 * dt), position.z);
}
