/*
 * Stretches a sprite between a head and a tail that both ease out along one direction. The tail
 * starts later but aims further, so it overtakes the head and ends the spark.
 */
#include "game/weapons/EffectSpark.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/Skin.h"

EffectSpark::EffectSpark(Skin* sprite, float x, float y, float z, float newDistance, float newAngle,
                         uint32_t newColour, double newRate)
    : start(x, y, z),
      angle(newAngle),
      distance(newDistance),
      rate(newRate),
      direction(std::cos(newAngle), std::sin(newAngle), 0.0f) {
  colour = newColour;
  bSkipVisibility = true;
  Vec3 turn{0.0f, 0.0f, newAngle};
  set(sprite, &start, &turn, nullptr);
}

void EffectSpark::tick(double time, double dt) {
  KivBase::tick(time, dt);
  auto p = static_cast<float>(rate * timeInState);
  float c = std::clamp(p, 0.0f, 1.0f);
  float q = std::clamp(p - 0.25f, 0.0f, 1.0f);
  float head = distance * (1.0f - (1.0f - c) * (1.0f - c));
  // At progress 0.5 the head is at 0.75 of the distance and the tail at about 0.55; they meet at
  // 0.75, so a spark lives three quarters of 1/rate.
  float tail = 1.25f * distance * (1.0f - (1.0f - q) * (1.0f - q));
  if (tail >= head) {
    bDead = true;
    return;
  }
  // A skin without width gives no stretch instead of a division by zero.
  float sx = skin->width != 0.0f ? (head - tail) / skin->width : 0.0f;
  Vec3 at = start + direction * head;
  Vec3 s{sx, std::max(0.5f * sx, 0.25f), 1.0f};
  set(nullptr, &at, nullptr, &s);
}
