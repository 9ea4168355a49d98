// One puff of an emitter: it eases out from its start along its direction and shows the frames of
// its texture in turn, dying after 1/rate seconds.
#pragma once

#include "engine/graphics/Renderable.h"

class Texture;

class EffectPuff : public Renderable {
 public:
  EffectPuff(float x, float y, float z, float distance, float direction, double rate, float size,
             uint32_t colour, Texture* frames);

  void tick(double time, double dt) override;

  Texture* frames;
  Vec3 start;
  Vec3 end;
  double rate;
};
