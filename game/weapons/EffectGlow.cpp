/*
 * Swells and shrinks a flare sprite by half a sine wave: scale is 0 at progress 0, 1 at 0.5 and 0
 * again at 1, when it dies.
 */
#include "game/weapons/EffectGlow.h"

#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"

EffectGlow::EffectGlow(float x, float y, float z) {
  bSkipVisibility = true;
  Vec3 at{x, y, z};
  // Zero width and height keep the sprite from showing at full size before the first tick.
  Vec3 none{0.0f, 0.0f, 1.0f};
  set(kiv->pResourceManager->get<Skin>("flareSmall:2"), &at, nullptr, &none);
}

void EffectGlow::tick(double time, double dt) {
  KivBase::tick(time, dt);
  progress += rate * static_cast<float>(dt);
  float s = std::sin(kPi * progress);
  Vec3 scaled{s, s, scale.z};
  Vec3 turn{rotation.x, rotation.y, 5.0f * progress};
  set(nullptr, nullptr, &turn, &scaled);
  if (progress >= 1.0f) bDead = true;
}
