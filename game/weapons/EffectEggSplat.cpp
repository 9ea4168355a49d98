/*
 * Animates two sprites, white and inner, inside the frame of one parent. Up to IMPACT the tick
 * changes only their scales; after it, the parent falls while the white stretches and the inner
 * sprite shifts. updateXform hands the parent's transform to both.
 */
#include "game/weapons/EffectEggSplat.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Sound.h"
#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"
#include "platform/Sys.h"

namespace {

float draw() {
  return static_cast<float>(plat::sys::crtRand()) / 32768.0f;
}

// Within 45 degrees either way.
float tilt() {
  return draw() * kPi / 2.0f - kPi / 4.0f;
}

}  // namespace

EffectEggSplat::EffectEggSplat(float x, float y, float z, float size) {
  white.setSkin(kiv->pResourceManager->get<Skin>("splatWhite:0"));
  white.setAngle(tilt());
  inner.setSkin(kiv->pResourceManager->get<Skin>("splatZelm:0"));
  inner.setAngle(tilt());
  const Vec3 at{x, y, z};
  const Vec3 size3{size, size, 1.0f};
  set(nullptr, &at, nullptr, &size3);
  const double lo = pitchFor(size);
  kiv->pResourceManager->get<Sound>("eggSplat")->playRandomPitch(lo, lo + 0.25);
}

float EffectEggSplat::pitchFor(float size) {
  // Size 0.5 or less gives 0 and 1.5 or more gives -0.5; size 1 gives -0.25, so its sound is drawn
  // from -0.25 to 0.
  return remapClamped(0.0f, -0.5f, 0.5f, 1.5f, size);
}

void EffectEggSplat::tick(double time, double dt) {
  KivBase::tick(time, dt);
  const double t = timeInState;
  // True only in the tick that crosses the mark: t = 0.51 with dt = 0.02 came from 0.49.
  if (t >= SQUEAK && t - dt < SQUEAK)
    kiv->pResourceManager->get<Sound>("glassSqueak")->playRandomPitch(-0.25, 0.0);
  if (t < IMPACT) {
    const float k = std::min(4.0f * static_cast<float>(t), 1.0f);
    // Grows from 0.5 to about 1.2 at k = 2/3, then settles at about 1 when k is 1.
    white.setScaleXY(0.5f + std::sin(k * 3.0f * kPi / 4.0f) / 1.414f);
    // The wobble fades to nothing at k = 1, and scaling by q and 1/q keeps the area constant.
    const float q = 1.0f + std::sin(2.0f * kPi * k) * (0.25f - 0.25f * k);
    inner.setScale(q, 1.0f / q, 1.0f);
  } else {
    // Reaches 1 at 4.75 s after the impact, when the white is twice as high and 0.8 as wide.
    const float s = std::sin(static_cast<float>(t - IMPACT) * (4.0f / 19.0f) * kPi / 2.0f);
    white.setPostScale(1.0f / (1.0f + 0.25f * s), 1.0f + s, 1.0f);
    inner.setPosition(0.0f, 150.0f * s, 0.0f);
    velocity.y -= 150.0f * static_cast<float>(dt);
    const Vec3 at = position + velocity * static_cast<float>(dt);
    setPosition(at.x, at.y, at.z);
  }
  updateXform();
  white.updateVisibility();
  if (!white.bVisible) bDead = true;
}

void EffectEggSplat::render() {
  white.render();
  inner.render();
}

void EffectEggSplat::updateXform() {
  // The base call comes first, since world must be current before it is passed on.
  Renderable::updateXform();
  white.setPostXform(world);
  inner.setPostXform(world);
}
