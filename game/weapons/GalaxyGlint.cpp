/*
 * Animates one sparkle from a single progress value that tick raises from 0 to 1: size and
 * rotation are both computed from it, and reaching 1 sets bDead.
 */
#include "game/weapons/GalaxyGlint.h"

#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"
#include "platform/Sys.h"

namespace {

constexpr uint32_t kColours[8] = {0xFFFF00FF, 0xFF8000FF, 0xFF00FFFF, 0xFF0080FF,
                                  0xFFFF80FF, 0xFFC080FF, 0xFF80FFFF, 0xFF80C0FF};

}  // namespace

GalaxyGlint::GalaxyGlint(float x, float y, float z)
    : speed((static_cast<float>(plat::sys::crtRand()) / 32768.0f + 1.0f) * 0.5f) {
  bSkipVisibility = true;
  colour = kColours[plat::sys::crtRand() % 8];
  const Vec3 at{x, y, z};
  // Zero scale in x and y keeps the sparkle invisible until its first tick.
  const Vec3 none{0.0f, 0.0f, 1.0f};
  set(kiv->pResourceManager->get<Skin>("glint:0"), &at, nullptr, &none);
}

void GalaxyGlint::tick(double, double dt) {
  progress = static_cast<float>(progress + speed * dt);
  // Half a sine wave: progress 0.25 gives about 0.71, 0.5 gives 1 and 1 comes back to about 0.
  const float size = std::sin(progress * kPi);
  const Vec3 scaled{size, size, 1.0f};
  const Vec3 turned{0.0f, 0.0f, progress * 5.0f};
  set(nullptr, nullptr, &turned, &scaled);
  if (progress >= 1.0f) bDead = true;
}
