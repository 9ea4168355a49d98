// The final boss's core: a white shell round its centre, spinning at the eased rate the scene
// sets, and wobbling (squashed one way, then the other) with an amplitude that dies away over
// 4 s from 1.
#pragma once

#include "engine/graphics/Renderable.h"
#include "game/core/InterpolatedValue.h"

class PropZelmCore : public Renderable {
 public:
  PropZelmCore();
  ~PropZelmCore() override;

  void tick(double time, double dt) override;
  // The centre, then the shell.
  void render() override;

  InterpolatedValue spin;  // radians per second
  Renderable centre;
  float wobble = 0.0f;
};
