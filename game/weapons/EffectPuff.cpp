/*
 * Uses one progress value, age times rate, both to ease the sprite from start to end and to pick
 * its frame. Size and rotation are set once and then left alone.
 */
#include "game/weapons/EffectPuff.h"

#include <cmath>

#include "engine/core/MathHelpers.h"
#include "engine/graphics/Texture.h"
#include "game/weapons/EffectEmitter.h"

EffectPuff::EffectPuff(float x, float y, float z, float distance, float direction, double newRate, float size,
                       uint32_t newColour, Texture* texture)
    : frames(texture), start(x, y, z), rate(newRate) {
  end = start + Vec3{std::cos(direction), std::sin(direction), 0.0f} * distance;
  colour = newColour;
  bSkipVisibility = true;
  rotation.z = kTwoPi * EffectEmitter::draw();
  // Written straight to the field; the later set calls pass null for the scale.
  scale = {size, size, 1.0f};
  set(frames->getSkin(0), &start, nullptr, nullptr);
}

void EffectPuff::tick(double time, double dt) {
  KivBase::tick(time, dt);
  auto p = static_cast<float>(rate * timeInState);
  if (p > 1.0f) {
    bDead = true;
    return;
  }
  // The frame index is cut to a whole number: with 8 frames, progress 0.5 shows frame 3, and frame
  // 7 comes only at exactly 1.
  int n = frames->getSkinCount();
  Vec3 at = interpolateVector(start, end, p, 2);
  set(frames->getSkin(static_cast<int>(static_cast<float>(n - 1) * p)), &at, nullptr, nullptr);
}
