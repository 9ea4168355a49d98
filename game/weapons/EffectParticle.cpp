/*
 * Derives one progress value from age and rate and uses it for path, circling radius and size. The
 * straight path and the swirl are added afresh each tick, so position errors don't build up.
 */
#include "game/weapons/EffectParticle.h"

#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"
#include "game/weapons/EffectEmitter.h"

EffectParticle::EffectParticle(float x, float y, float z, float distance, float direction, double newRate,
                               uint32_t newColour)
    : start(x, y, z), rate(newRate) {
  end = start + Vec3{std::cos(direction), std::sin(direction), 0.0f} * distance;
  swirl = kTwoPi * EffectEmitter::draw();
  colour = newColour;
  bSkipVisibility = true;
  set(kiv->pResourceManager->get<Skin>("particle1:0"), &start, nullptr, nullptr);
}

void EffectParticle::tick(double time, double dt) {
  KivBase::tick(time, dt);
  auto p = static_cast<float>(rate * timeInState);
  if (p > 1.0f) {
    bDead = true;
    return;
  }
  // Progress grows by rate times dt, so the swirl turns 4 radians in a whole life, whatever the
  // rate.
  swirl += static_cast<float>(4.0 * rate * dt);
  Vec3 at = interpolateVector(start, end, p, 2) + Vec3{std::cos(swirl), std::sin(swirl), 0.0f} * (20.0f * p);
  // Falls from 1.4 at birth through about 0.46 halfway to 0.15 at the end.
  float s = 1.25f * (1.0f - p) * (1.0f - p) + 0.15f;
  Vec3 size{s, s, scale.z};
  set(nullptr, &at, nullptr, &size);
}
