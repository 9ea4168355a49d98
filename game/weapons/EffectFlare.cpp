/*
 * Picks a small or big flare sprite by the size asked for, then rescales it at random each tick
 * while progress shrinks it away.
 */
#include "game/weapons/EffectFlare.h"

#include <algorithm>

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"
#include "engine/graphics/Texture.h"
#include "game/weapons/EffectEmitter.h"

EffectFlare::EffectFlare(float x, float y, float z, uint32_t newColour, float newSize, double newRate,
                         int frame)
    : rate(newRate) {
  ResourceManager* resources = kiv->pResourceManager;
  Skin* sprite = nullptr;
  // Size 2 still takes the small flare; size 3 takes the big one at scale 1.5, and frame is then
  // ignored.
  if (newSize <= 2.0f) {
    sprite = resources->get<Texture>("flareSmall")->getSkin(frame);
    size = newSize;
  } else {
    sprite = resources->get<Skin>("flareBig:0");
    size = newSize / 2.0f;
  }
  colour = newColour;
  bSkipVisibility = true;
  Vec3 at{x, y, z};
  Vec3 scaled{size, size, 1.0f};
  set(sprite, &at, nullptr, &scaled);
}

void EffectFlare::tick(double time, double dt) {
  KivBase::tick(time, dt);
  progress += static_cast<float>(rate * dt);
  // At size 2 and progress 0.5 the scale jumps between 0.75 and 1.25. The clamp keeps it from
  // going negative in the last tick.
  float s = (0.75f + EffectEmitter::draw() / 2.0f) * size * (1.0f - std::clamp(progress, 0.0f, 1.0f));
  setScaleXY(s);
  if (progress > 1.0f) bDead = true;
}
