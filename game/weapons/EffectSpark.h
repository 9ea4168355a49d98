// One streak of a spark shower: its head shoots out to its distance, its tail follows a quarter
// of its life later and a quarter further, and it dies when the tail has caught up.
#pragma once

#include <cstdint>

#include "engine/graphics/Renderable.h"

class Skin;

class EffectSpark : public Renderable {
 public:
  EffectSpark(Skin* sprite, float x, float y, float z, float distance, float angle, uint32_t colour,
              double rate);

  void tick(double time, double dt) override;

  Vec3 start;
  float angle;
  float distance;
  double rate;
  Vec3 direction;
};
