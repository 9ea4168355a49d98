/*
 * Draws a feather's lifetime, sway, size and tumbling at random in the constructor, then derives
 * its position and scale from the elapsed time. Only framePhase is accumulated from tick to tick,
 * because its speed changes over the life.
 */
#include "game/weapons/EffectFeather.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Texture.h"
#include "game/weapons/EffectEmitter.h"
#include "platform/Sys.h"

EffectFeather::EffectFeather(float x, float y, float z, float angle, float distance)
    : start(x, y, z), frames(kiv->pResourceManager->get<Texture>("feather")) {
  end = start + Vec3{std::cos(angle), std::sin(angle), 0.0f} * distance;
  lifetime = 1.5 * (1.0 + EffectEmitter::draw());
  swayRate = 2.0 * (1.0 + EffectEmitter::draw());
  swayPhase = kTwoPi * EffectEmitter::draw();
  size = 1.0f + 0.4f * EffectEmitter::draw();
  frameRate = 0.5f + 2.5f * EffectEmitter::draw();
  if (plat::sys::crtRand() % 2 == 0) frameRate = -frameRate;
  framePhase = EffectEmitter::draw();
  bSkipVisibility = true;
  set(frames->getSkin(0), &start, nullptr, nullptr);
}

void EffectFeather::tick(double time, double dt) {
  KivBase::tick(time, dt);
  const double t = timeInState;
  if (t > lifetime) {
    bDead = true;
    return;
  }
  // The share of life passed; it widens the sway up to 16 units either way and slows the tumbling
  // to a stop.
  auto f = static_cast<float>(std::clamp(t / lifetime, 0.0, 1.0));
  auto tf = static_cast<float>(t);
  // The drift is eased over the first second whatever the lifetime; the fall goes on after it.
  Vec3 base = interpolateVector(start, end, tf, 2);
  float fall = -64.0f * tf;
  float sway = 16.0f * f * static_cast<float>(std::cos(t * swayRate + swayPhase));
  auto life = static_cast<float>(lifetime);
  // With a life of 2 s the size holds until 1.7 s, then falls evenly to 0 at 2 s.
  float s = size * remapClamped(1.0f, 0.0f, 0.85f * life, life, tf);
  framePhase += frameRate * (1.0f - f) * static_cast<float>(dt);
  // Wraps into one cycle in both directions: 1.25 becomes 0.25, and -0.25 becomes 0.75 when the
  // frames run backwards.
  framePhase -= std::floor(framePhase);
  if (framePhase >= 1.0f) framePhase = 0.0f;  // a tiny negative phase rounds up to 1
  int n = frames->getSkinCount();
  int frame = std::clamp(static_cast<int>(static_cast<float>(n - 1) * framePhase), 0, n - 1);
  Vec3 at = base + Vec3{sway, fall, 0.0f};
  Vec3 scaled{s, s, 1.0f};
  set(frames->getSkin(frame), &at, nullptr, &scaled);
}
