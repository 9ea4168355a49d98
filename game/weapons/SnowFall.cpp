/*
 * Moves and draws the snowflakes from one flat array. The constructor scatters them over a box
 * around the origin; each tick wraps every flake's base point towards the box around the camera's
 * present position, then lets it fall and places the sprite beside it. The camera is read in every
 * tick, so it must stay alive as long as the snow is ticked.
 */
#include "game/weapons/SnowFall.h"

#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/Skin.h"
#include "platform/Sys.h"

using plat::math::Vec3;

namespace {

float draw() {
  return static_cast<float>(plat::sys::crtRand()) / 32768.0f;
}

}  // namespace

SnowFall::SnowFall(Camera* camera, float newSpread)
    : pCamera(camera), flakes(std::make_unique<Flake[]>(FLAKES)), spread(newSpread) {
  const KivGraphics* g = kiv->pKivGraphics;
  const float w = static_cast<float>(g->fovWidth) * spread, h = static_cast<float>(g->fovHeight) * spread;
  const auto nearest = static_cast<float>(-g->fovWidth / 3);
  Skin* flakeSkin = kiv->pResourceManager->get<Skin>("snowFlake:0");
  for (int32_t i = 0; i < flakeCount; ++i) {
    Flake& f = flakes[i];
    f.phase = draw() * kTwoPi;
    // Separate draws taken in the order z, y, x; another order would give another pattern from the
    // same random sequence.
    const float rz = draw(), ry = draw(), rx = draw();
    f.base = {-w / 2.0f + w * rx, -h / 2.0f + h * ry, nearest * rz};
    f.sprite.bSkipVisibility = true;
    const Vec3 small{0.3f, 0.3f, 1.0f};
    f.sprite.set(flakeSkin, &f.base, nullptr, &small);
  }
}

SnowFall::~SnowFall() = default;

void SnowFall::tick(double, double dt) {
  const KivGraphics* g = kiv->pKivGraphics;
  const float w = static_cast<float>(g->fovWidth) * spread, h = static_cast<float>(g->fovHeight) * spread;
  const Vec3 centre = pCamera->position;
  const float left = centre.x - w * 0.5f, right = centre.x + w * 0.5f;
  const float bottom = centre.y - h * 0.5f, top = centre.y + h * 0.5f;
  const auto step = static_cast<float>(dt);
  for (int32_t i = 0; i < flakeCount; ++i) {
    Flake& f = flakes[i];
    // A wrap shifts a flake by one box width or height at most, so after a longer camera jump it
    // needs several ticks to return.
    if (f.base.x < left)
      f.base.x += w;
    else if (f.base.x > right)
      f.base.x -= w;
    if (f.base.y < bottom)
      f.base.y += h;
    else if (f.base.y > top)
      f.base.y -= h;
    // Two radians a second make one sway last about 3.1 s. A single correction is enough to keep
    // the phase in range while a step is shorter than pi seconds.
    f.phase += 2.0f * step;
    if (f.phase >= kTwoPi)
      f.phase -= kTwoPi;
    else if (f.phase < 0.0f)
      f.phase += kTwoPi;
    f.base.y -= 64.0f * step;
    // The sway goes into the drawn position only. Added to the base it would accumulate from tick
    // to tick and disturb the wrapping.
    const Vec3 at{f.base.x + 16.0f * std::cos(f.phase), f.base.y, f.base.z};
    const Vec3 tumble{f.phase, f.phase, 0.0f};
    f.sprite.set(nullptr, &at, &tumble, nullptr);
  }
}

void SnowFall::render() {
  for (int32_t i = 0; i < flakeCount; ++i) flakes[i].sprite.render();
}
