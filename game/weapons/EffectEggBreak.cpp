/*
 * Plays the frames of a splat once at a randomly drawn rate, choosing the frame from progress, and
 * dies when progress reaches 1.
 */
#include "game/weapons/EffectEggBreak.h"

#include <algorithm>

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Texture.h"
#include "game/weapons/EffectEmitter.h"

EffectEggBreak::EffectEggBreak(float x, float y, float z)
    : frames(kiv->pResourceManager->get<Texture>("eggBreak")), rate((1.0f + EffectEmitter::draw()) * 0.75f) {
  Vec3 at{x, y, z};
  set(frames->getSkin(0), &at, nullptr, nullptr);
}

void EffectEggBreak::tick(double time, double dt) {
  KivBase::tick(time, dt);
  progress += rate * static_cast<float>(dt);
  // With 8 frames, progress 0.5 gives 3.5, cut to frame 3; the clamp keeps the index within the
  // texture when a tick overshoots.
  auto frame =
      static_cast<int32_t>(std::clamp(progress, 0.0f, 1.0f) * static_cast<float>(frames->getSkinCount() - 1));
  setSkin(frames->getSkin(frame));
  if (progress >= 1.0f) bDead = true;
}
