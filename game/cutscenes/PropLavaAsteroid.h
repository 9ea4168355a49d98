// A glowing rock of the meteor scene: it flies at a constant velocity and turns through its frames
// at a rate of its own, half a cycle to a cycle a second.
#pragma once

#include "engine/graphics/Renderable.h"

class Texture;

class PropLavaAsteroid : public Renderable {
 public:
  PropLavaAsteroid(float x, float y, float z, float vx, float vy, float vz);
  ~PropLavaAsteroid() override;

  void tick(double time, double dt) override;

  Vec3 velocity;
  float phase;
  float rate;  // cycles per second
  Texture* frames;
};
