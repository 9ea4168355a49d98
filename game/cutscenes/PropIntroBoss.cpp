/*
 * One phase drives bob, squash and wing beat, so they cannot drift apart. The scene's base values
 * are only read here, and the actual position and scale are rebuilt from them each tick.
 */
#include "game/cutscenes/PropIntroBoss.h"

#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"
#include "engine/graphics/Texture.h"
#include "game/cutscenes/PropAnimation.h"

PropIntroBoss::PropIntroBoss()
    : phase(propanim::random01()), wingFrames(kiv->pResourceManager->get<Texture>("vorpletWings")) {
  setSkin(kiv->pResourceManager->get<Skin>("introBoss:0"));
}

PropIntroBoss::~PropIntroBoss() = default;

void PropIntroBoss::tick(double, double dt) {
  phase = propanim::advance(phase, dt);
  const float c = std::cos(2.0f * kPi * phase);
  const float k = 1.0f + c / 32.0f;
  const Vec3 at{basePosition.x, basePosition.y - 4.0f * c, basePosition.z};
  // Width is multiplied by k and height divided by it, which keeps the area constant.
  const Vec3 size{k * baseScale, baseScale / k, 1.0f};
  set(nullptr, &at, nullptr, &size);
  // Sharing the body's rotation lets the scene tilt both with one setAngle().
  wings.set(propanim::frameAt(wingFrames, propanim::forthAndBack(phase)), &at, &rotation, &size);
}

void PropIntroBoss::render() {
  wings.render();
  Renderable::render();
}
