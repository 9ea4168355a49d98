/*
 * Is itself the flash sprite and holds the sparks as children, so one object carries both
 * lifetimes. The colour argument picks the flash colour, the spark sprite and the spark tint
 * together.
 */
#include "game/weapons/EffectSparks.h"

#include <algorithm>

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"
#include "game/weapons/EffectEmitter.h"
#include "game/weapons/EffectSpark.h"

EffectSparks::EffectSparks(int count, float x, float y, float z, float dMin, float dMax, float angle,
                           float spread, uint32_t sparkColour, double rate, float newFlashSize)
    : flashSize(newFlashSize) {
  // 0 is a marker and not a colour: it selects this orange here, and another sprite with a plain
  // white tint below.
  colour = sparkColour != 0 ? sparkColour : 0xFFFF4000;
  bSkipVisibility = true;
  Vec3 at{x, y, z};
  set(kiv->pResourceManager->get<Skin>("flareBig:0"), &at, nullptr, nullptr);
  Skin* sprite = kiv->pResourceManager->get<Skin>(sparkColour == 0 ? "spark:1" : "spark:0");
  uint32_t tint = sparkColour == 0 ? 0xFFFFFFFF : sparkColour;
  for (int i = 0; i < count; ++i) {
    EffectEmitter::Fan f = EffectEmitter::drawFan(dMin, dMax, angle, spread);
    addLast(new EffectSpark(sprite, x, y, z, f.distance, f.direction, tint, rate));
  }
}

void EffectSparks::tick(double time, double dt) {
  KivBase::tick(time, dt);
  // Reaches 1 after 0.25 s and is held there, so the flash scale never turns negative.
  float k = std::min(static_cast<float>(4.0 * timeInState), 1.0f);
  float s = flashSize * (1.0f - k);
  setScale(s, s, scale.z);
  // Both must be over: with no sparks the flash still plays out, and long-lived sparks outlast it.
  if (k >= 1.0f && pFirst == nullptr) bDead = true;
}

void EffectSparks::render() {
  // Children first, so the flash is drawn over the sparks.
  KivBase::render();
  Renderable::render();
}
