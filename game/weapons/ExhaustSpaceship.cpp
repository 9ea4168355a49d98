/*
 * Draws a flickering flame sprite and a set of recycled puffs that drift away along it. setThrust
 * fixes the base scale and puff travel, tick varies the scale around that base and moves the
 * puffs, and respawn reads the current position, rotation and thrust. Puffs already under way keep
 * their start and end points, so they stay behind as the ship moves.
 */
#include "game/weapons/ExhaustSpaceship.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"
#include "game/core/SavedSettings.h"
#include "platform/Sys.h"

namespace {

float draw() {
  return static_cast<float>(plat::sys::crtRand()) / 32768.0f;
}

// Without running settings the puffs are on, as 1 passes the test in tick.
int detail() {
  return SavedSettings::running != nullptr ? SavedSettings::running->detailLevel : 1;
}

}  // namespace

ExhaustSpaceship::ExhaustSpaceship() {
  bSkipVisibility = true;
  colorizeExhaust(0);
  Skin* blur = kiv->pResourceManager->get<Skin>("circleBlur:4");
  for (Puff& p : puffs) {
    p.sprite.bSkipVisibility = true;
    p.sprite.setSkin(blur);
    // Set before respawn, which keeps the fraction, so the puffs stay spread over their cycle.
    p.progress = draw();
    respawn(p);
    // Undoes what respawn just set: each puff stays hidden until its progress first wraps in tick,
    // so none shows at the place the object was built.
    p.active = false;
  }
  // Comes after colorizeExhaust, since the vertical scale is worked out from the skin's height.
  setThrust(16.0f, 1.0f);
}

// Accepts 0 to 3. It leaves the base scale alone, so a skin of another height needs a new
// setThrust call.
void ExhaustSpaceship::colorizeExhaust(int colorIndex) {
  KIV_AT_LINE(120, KIV_ASSERT_AS(colorIndex >= 0 && colorIndex < 4, "colorIndex<4"));
  setSkin(kiv->pResourceManager->get<Skin>(Kiv::format("exhaustSpaceship:%d", colorIndex)));
}

void ExhaustSpaceship::setThrust(float length, float newIntensity) {
  intensity = newIntensity;
  // Only an intensity above 1 lengthens the flame: length 16 gives 24 at 1.5 but stays 16 at 0.5,
  // where the flame just gets narrower.
  flameLength = newIntensity > 1.0f ? length * newIntensity : length;
  baseScaleX = newIntensity;
  // A missing or flat skin gives scale 0 instead of a division by zero.
  baseScaleY = skin != nullptr && skin->height != 0.0f ? flameLength / skin->height : 0.0f;
  puffTravel = newIntensity * 60.0f;
}

float ExhaustSpaceship::rotationFor(float shipHeading) {
  // The flame points down at rotation 0, so this quarter turn puts it opposite the heading.
  return shipHeading - kPi / 2.0f;
}

void ExhaustSpaceship::resetPuffs() {
  // Progress is kept, so the puffs come back one by one as each wraps, from wherever the ship is
  // then.
  for (Puff& p : puffs) p.active = false;
}

void ExhaustSpaceship::respawn(Puff& p) {
  float c = 2.0f * draw() - 1.0f;
  float offset = flameLength * 0.5f * c;
  // Keeps the overshoot: 1.05 becomes 0.05, so the spacing between puffs survives uneven frames.
  p.progress = std::fmod(p.progress, 1.0f);
  p.rate = 1.3f;
  float size = (std::cos(c * kPi / 2.0f) + 1.0f) * 0.5f;
  p.sprite.setScale(size, size, p.sprite.scale.z);
  // Along the flame, which points down at rotation 0.
  float a = rotation.z - kPi / 2.0f;
  // The angle here is the rotation itself, so the offset runs across the flame, up to half its
  // length to either side.
  p.start = position + Vec3{std::cos(a + kPi / 2.0f), std::sin(a + kPi / 2.0f), 0.0f} * offset;
  p.end = p.start + Vec3{std::cos(a), std::sin(a), 0.0f} * puffTravel;
  // 160 in the middle and 32 at the edges, so the trail is densest along its axis.
  p.startAlpha = static_cast<uint8_t>(160.0f - std::fabs(c) * 128.0f);
  p.active = true;
}

void ExhaustSpaceship::tick(double time, double dt) {
  // The swing grows with intensity up to a quarter, reached at 2, and repeats about ten times a
  // second.
  float d = std::min(intensity * 0.125f, 0.25f) * static_cast<float>(std::sin(time * 64.0));
  // Width and length move against each other: at d 0.125 the flame is 1.125 times as wide and
  // about 3 percent shorter.
  setScale((1.0f + d) * baseScaleX, baseScaleY / (1.0f + d * 0.25f), 1.0f);
  if (detail() < 1) return;
  for (Puff& p : puffs) {
    p.progress += static_cast<float>(1.3 * dt);
    // Before the position is worked out, so a restarted puff is placed on its new path in the same
    // tick.
    if (p.progress >= 1.0f) respawn(p);
    // Eases out: halfway through its life a puff has covered three quarters of its path.
    float e = 1.0f - (1.0f - p.progress) * (1.0f - p.progress);
    Vec3 at = p.start + (p.end - p.start) * e;
    p.sprite.setPosition(at.x, at.y, at.z);
    auto alpha = static_cast<uint32_t>(static_cast<float>(p.startAlpha) * (1.0f - p.progress));
    p.sprite.colour = (p.sprite.colour & 0x00FFFFFF) | (alpha << 24);
  }
}

void ExhaustSpaceship::render() {
  Renderable::render();
  for (Puff& p : puffs) {
    if (p.active) p.sprite.render();
  }
}
