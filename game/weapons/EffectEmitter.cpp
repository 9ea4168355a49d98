/*
 * Creates all its puffs at once in the constructor, each with its own fan direction, distance,
 * size and rate, and holds them as children. Later ticks only run the children and wait for the
 * list to empty.
 */
#include "game/weapons/EffectEmitter.h"

#include <cmath>

#include "engine/core/MathHelpers.h"
#include "game/weapons/EffectPuff.h"
#include "platform/Sys.h"

float EffectEmitter::draw() {
  return static_cast<float>(plat::sys::crtRand()) / 32768.0f;
}

EffectEmitter::Fan EffectEmitter::drawFan(float dMin, float dMax, float angle, float spread) {
  float u = 2.0f * draw() - 1.0f;
  Fan f{angle + u * spread / 2.0f, 0.0f};
  f.distance = dMin + draw() * (dMax - dMin);
  // u is 0 on the axis and 1 or -1 at the edges, so the distance is kept in full at the centre,
  // cut to about 0.71 at u = 0.5 and to nearly 0 at an edge.
  if (spread < kTwoPi) f.distance *= std::cos(u * kPi / 2.0f);
  return f;
}

EffectEmitter::EffectEmitter(int count, float x, float y, float z, float dMin, float dMax, float angle,
                             float spread, double rateMin, double rateMax, float sizeMin, float sizeMax,
                             uint32_t colour, Texture* texture) {
  for (int i = 0; i < count; ++i) {
    Fan f = drawFan(dMin, dMax, angle, spread);
    float size = sizeMin + draw() * (sizeMax - sizeMin);
    double rate = rateMin + draw() * (rateMax - rateMin);
    addLast(new EffectPuff(x, y, z, f.distance, f.direction, rate, size, colour, texture));
  }
}

void EffectEmitter::tick(double time, double dt) {
  KivBase::tick(time, dt);
  if (pFirst == nullptr) bDead = true;
}
