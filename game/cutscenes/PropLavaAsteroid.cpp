/*
 * Position advances by velocity and the frame by phase, both scaled by elapsed time, so the motion
 * does not depend on the frame rate.
 */
#include "game/cutscenes/PropLavaAsteroid.h"

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Texture.h"
#include "game/cutscenes/PropAnimation.h"

PropLavaAsteroid::PropLavaAsteroid(float x, float y, float z, float vx, float vy, float vz)
    : velocity(vx, vy, vz), frames(kiv->pResourceManager->get<Texture>("asteroidLava")) {
  phase = propanim::random01();
  // Drawn once for each rock, so neighbours turn at different speeds.
  rate = (1.0f + propanim::random01()) / 2.0f;
  const Vec3 at{x, y, z};
  set(propanim::frameAt(frames, phase), &at, nullptr, nullptr);
}

PropLavaAsteroid::~PropLavaAsteroid() = default;

void PropLavaAsteroid::tick(double, double dt) {
  phase = propanim::advance(phase, rate * dt);
  const Vec3 at = position + velocity * static_cast<float>(dt);
  set(propanim::frameAt(frames, phase), &at, nullptr, nullptr);
}
