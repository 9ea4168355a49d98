/*
 * Carries a spinning sprite from start to end, deriving position and scale from its age and rate,
 * and marks it dead once the path is done.
 */
#include "game/weapons/EffectGlint.h"

#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"
#include "game/weapons/EffectEmitter.h"

EffectGlint::EffectGlint(float x, float y, float z, float distance, float direction, double newRate)
    : start(x, y, z), rate(newRate) {
  end = start + Vec3{std::cos(direction), std::sin(direction), 0.0f} * distance;
  spin = kTwoPi * EffectEmitter::draw();
  bSkipVisibility = true;
  set(kiv->pResourceManager->get<Skin>("glint:0"), &start, nullptr, nullptr);
}

void EffectGlint::tick(double time, double dt) {
  KivBase::tick(time, dt);
  auto p = static_cast<float>(rate * timeInState);
  if (p > 1.0f) {
    bDead = true;
    return;
  }
  // Adds up to about 4 radians over the whole life, whatever the rate.
  spin += static_cast<float>(4.0 * rate * dt);
  Vec3 at = interpolateVector(start, end, p, 2);
  Vec3 turn{0.0f, 0.0f, spin};
  // Falls from 1.5 through 1.125 at half the life to 0 at its end.
  float s = 1.5f * (1.0f - p * p);
  Vec3 scaled{s, s, scale.z};
  set(nullptr, &at, &turn, &scaled);
}
