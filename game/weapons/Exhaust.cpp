/*
 * Recycles a fixed array of puffs: tick moves and fades each, and spawn restarts it in place when
 * its progress runs out. The public trail fields are read only in spawn, so a change of angle or
 * speed bends the trail gradually, as puffs already in flight keep their velocity.
 */
#include "game/weapons/Exhaust.h"

#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"
#include "platform/Sys.h"

namespace {

float draw() {
  return static_cast<float>(plat::sys::crtRand()) / 32768.0f;
}

}  // namespace

Exhaust::Exhaust() {
  Skin* puffSkin = kiv->pResourceManager->get<Skin>("exhaust:0");
  for (Puff& p : puffs) {
    p.sprite.bSkipVisibility = true;
    p.sprite.setSkin(puffSkin);
    spawn(p);
    // Must follow spawn, which resets progress to 0; otherwise all puffs would start in step.
    p.progress = draw();
  }
}

void Exhaust::respawnAll() {
  for (Puff& p : puffs) spawn(p);
}

// The middle of the segment gives the biggest, longest-lived puffs.
void Exhaust::spawn(Puff& p) {
  // Position across the segment, from -1 at one edge through 0 in the middle to 1 at the other.
  float c = 2.0f * draw() - 1.0f;
  p.progress = 0.0f;
  // 4 in the middle and 8 at the edges, a life of 0.25 s and 0.125 s; the size below goes from 1
  // to 0.5.
  p.rate = (std::fabs(c) + 1.0f) * 4.0f;
  p.size = (std::cos(c * kPi / 2.0f) + 1.0f) * 0.5f;
  p.sprite.setScale(p.size, p.size, p.sprite.scale.z);
  p.velocity = Vec3{std::cos(angle), std::sin(angle), 0.0f} * speed;
  float across = c * width / 2.0f;
  p.sprite.setPosition(origin.x + std::cos(angle + kPi / 2.0f) * across,
                       origin.y + std::sin(angle + kPi / 2.0f) * across, 0.0f);
}

void Exhaust::tick(double, double dt) {
  auto step = static_cast<float>(dt);
  for (Puff& p : puffs) {
    Vec3 at = p.sprite.position + p.velocity * step;
    p.sprite.setPosition(at.x, at.y, at.z);
    // Uses the progress from before this step, which is below 1, so the conversion to unsigned
    // never gets a negative value.
    auto alpha = static_cast<uint32_t>(255.0f - 255.0f * p.progress);
    p.sprite.colour = (p.sprite.colour & 0x00FFFFFF) | (alpha << 24);
    p.progress += p.rate * step;
    if (p.progress >= 1.0f) spawn(p);
  }
}

void Exhaust::render() {
  for (Puff& p : puffs) p.sprite.render();
}
