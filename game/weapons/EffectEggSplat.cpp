#include "game/weapons/EffectEggSplat.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Sound.h"
#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"
#include "game/weapons/EffectEmitter.h"

namespace {

Sound* sound(const char* name) {
  return kiv->pResourceManager->get<Sound>(name);
}

// Within 45 degrees either way.
Renderable::Vec3 randomTurn() {
  return {0.0f, 0.0f, EffectEmitter::draw() * kPi / 2.0f - kPi / 4.0f};
}

}  // namespace

float EffectEggSplat::pitchFor(float size) {
  return remapClamped(0.0f, -0.5f, 0.5f, 1.5f, size);
}

EffectEggSplat::EffectEggSplat(float x, float y, float z, float size) {
  Vec3 whiteTurn = randomTurn();
  Vec3 innerTurn = randomTurn();
  white.set(kiv->pResourceManager->get<Skin>("splatWhite:0"), nullptr, &whiteTurn, nullptr);
  inner.set(kiv->pResourceManager->get<Skin>("splatZelm:0"), nullptr, &innerTurn, nullptr);
  Vec3 at{x, y, z};
  Vec3 scaled{size, size, 1.0f};
  set(nullptr, &at, nullptr, &scaled);
  double lo = pitchFor(size);
  sound("eggSplat")->playRandomPitch(lo, lo + 0.25);
}

void EffectEggSplat::updateXform() {
  Renderable::updateXform();
  white.setPostXform(world);
  inner.setPostXform(world);
}

void EffectEggSplat::tick(double time, double dt) {
  KivBase::tick(time, dt);
  const double t = timeInState;
  if (t >= SQUEAK && t - dt < SQUEAK) sound("glassSqueak")->playRandomPitch(-0.25, 0.0);
  if (t < IMPACT) {
    auto k = static_cast<float>(std::min(4.0 * t, 1.0));
    float s = 0.5f + std::sin(k * 3.0f * kPi / 4.0f) / 1.414f;
    float q = 1.0f + std::sin(kTwoPi * k) * (0.25f - 0.25f * k);
    white.setScale(s, s, white.scale.z);
    inner.setScale(q, 1.0f / q, 1.0f);
  } else {
    auto s = static_cast<float>(std::sin((t - IMPACT) * (4.0 / 19.0) * kPi / 2.0));
    white.setPostScale(1.0f / (1.0f + 0.25f * s), 1.0f + s, 1.0f);
    inner.setPosition(0.0f, 150.0f * s, 0.0f);
    auto step = static_cast<float>(dt);
    velocity.y -= 150.0f * step;
    setPosition(position.x + velocity.x * step, position.y + velocity.y * step,
                position.z + velocity.z * step);
  }
  white.updateVisibility();
  if (!white.bVisible) bDead = true;
}

void EffectEggSplat::render() {
  white.render();
  inner.render();
}
