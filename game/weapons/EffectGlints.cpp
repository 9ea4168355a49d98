/*
 * Fills a container with separately drawn glints when it is built, lets the base tick run them,
 * then marks itself dead once its child list is empty.
 */
#include "game/weapons/EffectGlints.h"

#include "game/weapons/EffectEmitter.h"
#include "game/weapons/EffectGlint.h"

EffectGlints::EffectGlints(int count, float x, float y, float z, float dMin, float dMax, float angle,
                           float spread, double rate) {
  for (int i = 0; i < count; ++i) {
    EffectEmitter::Fan f = EffectEmitter::drawFan(dMin, dMax, angle, spread);
    addLast(new EffectGlint(x, y, z, f.distance, f.direction, rate));
  }
}

void EffectGlints::tick(double time, double dt) {
  KivBase::tick(time, dt);
  if (pFirst == nullptr) bDead = true;
}
