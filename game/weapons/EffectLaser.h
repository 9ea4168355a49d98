// The look of one laser shot: a straight beam from its start along its angle with a flare at each
// end; the beam's texture crawls along it, the flares flicker and shrink, and all of it fades out
// within 0.2 s.
#pragma once

#include <string>

#include "engine/graphics/Renderable.h"

class Quad;

class EffectLaser : public Renderable {
 public:
  // The level (0 to 3) picks the frame of "laser" and sets the width.
  EffectLaser(float x, float y, float z, float length, float angle, int level);

  void tick(double time, double dt) override;
  // The beam, then its flares.
  void render() override;
  Quad* beam() const;

  float width;
  Renderable* startFlare;
  Renderable* endFlare;

 protected:
  EffectLaser(float x, float y, float z, float length, float angle, int level, const std::string& texture,
              const std::string& flare);
};
