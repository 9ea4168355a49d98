/*
 * Shows two copies of one flare turning in opposite directions around a centre, with streaks held
 * as child objects. Each tick tops up the streaks, runs them, and then opens both flares to the
 * same scale.
 */
#include "game/weapons/EffectFlareBurst.h"

#include <algorithm>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"
#include "game/weapons/EffectEmitter.h"
#include "game/weapons/EffectEnergyPull.h"

EffectFlareBurst::EffectFlareBurst(float x, float y, float z, double newRate)
    : centre(x, y, z), rate(newRate) {
  Skin* flare = kiv->pResourceManager->get<Skin>("flareBig:0");
  colour = 0xFF00C0FF;
  back.colour = 0xFF0080FF;
  bSkipVisibility = back.bSkipVisibility = true;
  set(flare, &centre, nullptr, nullptr);
  back.set(flare, &centre, nullptr, nullptr);
}

int EffectFlareBurst::targetCount(double t) const {
  double k = rate * t + 1.0;
  // Rate 3 asks for 16 streaks after 1 s and 49 after 2 s. The target is for streaks alive at
  // once, so finished ones are replaced.
  return std::min(static_cast<int>(k * k), MAX_STREAKS);
}

void EffectFlareBurst::tick(double time, double dt) {
  // One new streak a tick at most, so a long frame does not pour them all in at once.
  if (getCount() < targetCount(timeInState)) {
    float distance = 50.0f + 250.0f * EffectEmitter::draw();
    float angle = kTwoPi * EffectEmitter::draw();
    // Added before KivBase::tick, so that the new streak, which starts at zero scale, is run in
    // this same tick.
    addLast(new EffectEnergyPull(centre.x, centre.y, centre.z, distance, angle));
  }
  KivBase::tick(time, dt);
  auto s = static_cast<float>(std::min(timeInState, 2.0));
  // Taken from the running time, not the glow's age, so the flares may appear at any angle.
  auto turn = static_cast<float>(time);
  Vec3 scaled{s, s, scale.z};
  Vec3 front{rotation.x, rotation.y, turn};
  Vec3 backTurn{back.rotation.x, back.rotation.y, -turn};
  set(nullptr, nullptr, &front, &scaled);
  back.set(nullptr, nullptr, &backTurn, &scaled);
}

void EffectFlareBurst::render() {
  // Drawing goes from back to front, so this order decides what covers what.
  back.render();
  KivBase::render();
  Renderable::render();
}
