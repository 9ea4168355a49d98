// A piece thrown up and sideways that spins and falls under gravity until it has dropped out of
// sight below the field.
#pragma once

#include "engine/graphics/Renderable.h"

class Skin;

class EffectDebris : public Renderable {
 public:
  EffectDebris(Skin* sprite, float x, float y, float z);

  void tick(double time, double dt) override;

  static constexpr float GRAVITY = 256.0f;  // per second squared

  Vec3 velocity;
  float angle = 0.0f;
  float spin;  // radians per second
};
