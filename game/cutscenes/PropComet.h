// A faster-than-light comet: it flies straight along its direction, rolls, and drags a flickering
// tail; once the tail is out of view and the comet has passed the edge of the view it heads for,
// it deletes itself.
#pragma once

#include "engine/graphics/Renderable.h"

class PropComet : public Renderable {
 public:
  PropComet(float x, float y, float z, float direction, float speed);
  ~PropComet() override;

  void tick(double time, double dt) override;
  // The comet, then its tail.
  void render() override;

  Renderable tail;
  float speed;      // units per second
  float direction;  // radians
  float tailPhase;  // radians
  float spin;       // radians per second
};
