/*
 * Draws two sprites, of which the corona is a plain member and not a child, so tick copies the
 * sun's position and scale to it.
 */
#include "game/weapons/EffectSun.h"

#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/SavedOptions.h"
#include "engine/graphics/Skin.h"

EffectSun::EffectSun() {
  setSkin(kiv->pResourceManager->get<Skin>("sun:0"));
  corona.setSkin(kiv->pResourceManager->get<Skin>("sunCorona:0"));
}

void EffectSun::tick(double time, double dt) {
  // A 32nd of a radian per second, about 201 s for a full turn.
  coronaAngle += static_cast<float>(dt) / 32.0f;
  // Swings between 1.45 and 1.55 times the sun's scale.
  const float k = 1.5f + 0.05f * static_cast<float>(std::cos(time));
  const Vec3 turn{0.0f, 0.0f, coronaAngle + kPi / 4.0f};
  const Vec3 size{k * scale.x, k * scale.y, 1.0f};
  corona.set(nullptr, &position, &turn, &size);
}

void EffectSun::render() {
  if (SavedOptions::detailLevel() >= 1) corona.render();
  Renderable::render();
}
