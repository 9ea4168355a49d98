/*
 * Moves a streak by computing its head and tail distances from the centre each tick and stretching
 * the sprite over the gap between them.
 */
#include "game/weapons/EffectEnergyPull.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"

EffectEnergyPull::EffectEnergyPull(float cx, float cy, float cz, float newDistance, float newAngle)
    : centre(cx, cy, cz), angle(newAngle), distance(newDistance) {
  bSkipVisibility = true;
  Vec3 at = centre + Vec3{std::cos(angle), std::sin(angle), 0.0f} * distance;
  Vec3 turn{0.0f, 0.0f, angle + kPi};
  // Starts with no width or height, so nothing shows before the first tick.
  Vec3 none{0.0f, 0.0f, 1.0f};
  set(kiv->pResourceManager->get<Skin>("energyPull:0"), &at, &turn, &none);
}

void EffectEnergyPull::tick(double time, double dt) {
  KivBase::tick(time, dt);
  auto p = static_cast<float>(4.0 * timeInState);
  float a = std::clamp(p, 0.0f, 1.0f);
  float b = std::clamp(p - 1.0f, 0.0f, 1.0f);
  // For distance 200 at 0.125 s, a is 0.5 and b is 0, so the head is at 150, the tail at 200 and
  // the streak 50 long.
  float head = distance * (1.0f - a * a);
  float tail = distance * (1.0f - b * b);
  if (tail <= 0.0f) {
    bDead = true;
    return;
  }
  // The guard avoids a division by zero for a skin with no width.
  float sx = skin->width != 0.0f ? (tail - head) / skin->width : 0.0f;
  Vec3 at = centre + Vec3{std::cos(angle), std::sin(angle), 0.0f} * head;
  Vec3 scaled{sx, sx / 2.0f, 1.0f};
  set(nullptr, &at, nullptr, &scaled);
}
