/*
 * Creates all its particles at once, each with its own distance and direction but the same rate
 * and colour, then lives only as long as it has children.
 */
#include "game/weapons/EffectParticleBurst.h"

#include "game/weapons/EffectEmitter.h"
#include "game/weapons/EffectParticle.h"

EffectParticleBurst::EffectParticleBurst(int count, float x, float y, float z, float dMin, float dMax,
                                         float angle, float spread, double rate, uint32_t colour) {
  for (int i = 0; i < count; ++i) {
    EffectEmitter::Fan f = EffectEmitter::drawFan(dMin, dMax, angle, spread);
    addLast(new EffectParticle(x, y, z, f.distance, f.direction, rate, colour));
  }
}

void EffectParticleBurst::tick(double time, double dt) {
  KivBase::tick(time, dt);
  // Tested after the base tick, so a burst made with a count of 0 dies on its first tick.
  if (pFirst == nullptr) bDead = true;
}
