#include "game/weapons/EffectWarningStrip.h"

#include <algorithm>

EffectWarningStrip::EffectWarningStrip(float x, float y, float z, float newRadius, uint32_t newColour,
                                       const std::string& newText)
    : radius(newRadius), text(newText) {
  colour = newColour;
  bSkipVisibility = true;
  setPosition(x, y, z);
}

void EffectWarningStrip::tick(double time, double dt) {
  KivBase::tick(time, dt);
  setAngle(getAngle() + static_cast<float>(dt / 8.0));
  double k = std::clamp(std::min(elapsed, lifetime - elapsed) / FADE, 0.0, 1.0);
  colour = (colour & 0x00FFFFFF) | (static_cast<uint32_t>(255.0 * k) << 24);
  elapsed += dt;
  if (elapsed > lifetime) bDead = true;
}
