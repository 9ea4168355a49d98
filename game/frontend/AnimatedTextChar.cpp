/*
 * Each tick works out scale, alpha and position afresh from the character's age, so a skipped or
 * long frame leaves no error behind.
 */
#include "game/frontend/AnimatedTextChar.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/Skin.h"

AnimatedTextChar::AnimatedTextChar(Skin* glyph, const Vec3& newHome, double newStart, double newLifetime,
                                   float newRise)
    : home(newHome), start(newStart), lifetime(newLifetime), rise(newRise) {
  bSkipVisibility = true;
  setSkin(glyph);
  setScaleXY(0.0f);
}

void AnimatedTextChar::tick(double time, double dt) {
  KivBase::tick(time, dt);
  const double age = timeInState;
  const double end = start + lifetime;
  if (age > end) {
    bDead = true;
    return;
  }
  float s = 1.0f;
  if (age < start + 0.25) {
    const double p = std::clamp((age - start) / 0.25, 0.0, 1.0);
    // The sine peaks at p = 2/3 with 1.414 and ends at p = 1 with 1.414 * 0.7071 = 1, meeting the
    // steady size without a jump.
    s = static_cast<float>(1.414 * std::sin(p * 2.3561945));
  } else {
    // Before the last quarter second q is 0 and alpha 255; halfway through it q is 0.5 and alpha
    // 191.
    const double q = std::clamp((age - (end - 0.25)) / 0.25, 0.0, 1.0);
    const auto alpha = static_cast<uint32_t>(255.0 - 255.0 * q * q);
    colour = (colour & 0x00FFFFFF) | alpha << 24;
  }
  const Vec3 scaled{s, s, 1.0f};
  const Vec3 at{home.x - skin->width / 2.0f * s, home.y + rise * s, home.z};
  set(nullptr, &at, nullptr, &scaled);
}
