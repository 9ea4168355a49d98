// A short-lived coloured sparkle of the galaxy picture: it grows from nothing, peaks half-way
// through its life of one to two seconds and shrinks back while turning, then marks itself dead.
#pragma once

#include "engine/graphics/Renderable.h"

class GalaxyGlint : public Renderable {
 public:
  GalaxyGlint(float x, float y, float z);

  // Its own animation only: no state, no children.
  void tick(double time, double dt) override;

  float progress = 0.0f;
  float speed;  // progress a second
};
