// The puff trail of the ship's super missile: twenty puffs that leave a segment across the trail's
// direction, fly at the trail's speed and fade within a quarter second. Purely visual; the owner
// writes the origin, angle, width and speed before each tick. A puff never dies: it starts again
// from where the trail is then. Its random choices use the run-time library's generator.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/KivBase.h"
#include "engine/graphics/Renderable.h"

class Exhaust : public KivBase {
 public:
  using Vec3 = plat::math::Vec3;
  static constexpr int PUFF_COUNT = 20;

  struct Puff {
    Renderable sprite;
    float progress = 0.0f;
    float size = 0.0f;
    Vec3 velocity;
    float rate = 0.0f;
  };

  // The trail starts full: every puff somewhere in its life.
  Exhaust();

  // Every puff starts again from the trail's origin.
  void respawnAll();
  // No base tick: the puffs are not children.
  void tick(double time, double dt) override;
  void render() override;

  Vec3 origin;
  float angle = 0.0f;
  float width = 8.0f;
  float speed = 100.0f;
  std::array<Puff, PUFF_COUNT> puffs;
  int32_t puffCount = PUFF_COUNT;

 private:
  void spawn(Puff& puff);
};
