/*
 * Opens a turning hole at a fixed centre and feeds it streaks as child objects. Each tick compares
 * the live children with targetCount and adds one if short, then ticks the children and updates
 * the hole's turn and scale.
 */
#include "game/weapons/EffectBlackHole.h"

#include <algorithm>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"
#include "game/weapons/EffectBlackHoleParticle.h"
#include "game/weapons/EffectEmitter.h"

EffectBlackHole::EffectBlackHole(float x, float y, float z) : centre(x, y, z) {
  set(kiv->pResourceManager->get<Skin>("blackHole:0"), &centre, nullptr, nullptr);
}

int EffectBlackHole::targetCount(double t) {
  // Gives 1 at the start, 9 after 1 s and the full 25 after 2 s.
  double k = 2.0 * t + 1.0;
  return std::min(static_cast<int>(k * k), MAX_PARTICLES);
}

void EffectBlackHole::tick(double time, double dt) {
  // One new streak a tick at most.
  if (getCount() < targetCount(timeInState)) {
    float distance = 50.0f + 250.0f * EffectEmitter::draw();
    float angle = kTwoPi * EffectEmitter::draw();
    addLast(new EffectBlackHoleParticle(centre, distance, angle));
  }
  KivBase::tick(time, dt);
  // The scale equals the seconds elapsed and stops at 2.
  auto s = static_cast<float>(std::min(timeInState, 2.0));
  Vec3 turn{rotation.x, rotation.y, static_cast<float>(-time)};
  Vec3 scaled{s, s, scale.z};
  set(nullptr, nullptr, &turn, &scaled);
}

void EffectBlackHole::render() {
  KivBase::render();
  Renderable::render();
}
