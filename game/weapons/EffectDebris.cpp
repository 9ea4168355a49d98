/*
 * Throws a sprite up with random velocity and spin, then moves it under gravity each tick until it
 * is out of view below the field.
 */
#include "game/weapons/EffectDebris.h"

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/graphics/KivGraphics.h"
#include "game/weapons/EffectEmitter.h"
#include "platform/Sys.h"

EffectDebris::EffectDebris(Skin* sprite, float x, float y, float z) {
  float up = EffectEmitter::draw();
  float side = EffectEmitter::draw();
  // Sideways speed lies between -256 and 256, upward speed between 128 and 256, so the piece peaks
  // after 0.5 to 1 s.
  velocity = {512.0f * side - 256.0f, 128.0f * (1.0f + up), 0.0f};
  spin = kTwoPi * (1.0f + EffectEmitter::draw());
  if (plat::sys::crtRand() % 2 == 0) spin = -spin;
  Vec3 at{x, y, z};
  set(sprite, &at, nullptr, nullptr);
}

void EffectDebris::tick(double time, double dt) {
  KivBase::tick(time, dt);
  auto step = static_cast<float>(dt);
  angle += spin * step;
  velocity.y -= GRAVITY * step;
  Vec3 at = position + velocity * step;
  Vec3 turn{0.0f, 0.0f, angle};
  set(nullptr, &at, &turn, nullptr);
  // Below the field but still seen: it falls on until the last of it has left the view.
  if (position.y < -static_cast<float>(kiv->pKivGraphics->fovHeight) / 2.0f) {
    updateVisibility();
    // Tested only below the field, so a piece out of view elsewhere lives on.
    if (!bVisible) bDead = true;
  }
}
