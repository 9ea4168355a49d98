/*
 * Resizes an annulus from two curves of the same progress: the outer radius grows evenly from the
 * start, the hole later but faster, so both would meet at full radius. Alpha falls with the square
 * of progress.
 */
#include "game/weapons/EffectShockwave.h"

#include <algorithm>

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/SavedOptions.h"
#include "engine/graphics/QuadAnnulus.h"

EffectShockwave::EffectShockwave(float x, float y, float z, uint32_t newColour, float newRadius,
                                 double newThinning, double newRate)
    : radius(newRadius), thinning(newThinning), rate(newRate) {
  auto* annulus = new QuadAnnulus(SavedOptions::detailLevel() > 0 ? 64 : 32);
  annulus->setSkin(kiv->pResourceManager->get<Quad>("ring2:0"), 6.0f);
  // The annulus is made for this effect alone, unlike the ring quad it is textured with, which
  // comes from the resource manager.
  bOwnsSkin = true;
  bSkipVisibility = true;
  colour = newColour;
  Vec3 at{x, y, z};
  set(annulus, &at, nullptr, nullptr);
}

QuadAnnulus* EffectShockwave::ring() const {
  return static_cast<QuadAnnulus*>(skin);
}

void EffectShockwave::tick(double time, double dt) {
  KivBase::tick(time, dt);
  double p = rate * timeInState;
  if (p >= 1.0) {
    bDead = true;
    return;
  }
  double c = std::clamp(p, 0.0, 1.0);
  // With thinning 0.5 and progress 0.75 the hole is at half the radius and the edge at three
  // quarters.
  double hole = std::clamp((p - thinning) / (1.0 - thinning), 0.0, 1.0);
  ring()->setRadii(static_cast<float>(c * radius), static_cast<float>(radius * hole));
  auto alpha = static_cast<uint32_t>(255.0 - 255.0 * c * c);
  colour = (colour & 0x00FFFFFF) | (alpha << 24);
}
