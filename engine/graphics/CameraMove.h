// One timed move of a CameraSequence: its position is the destination; each tick advances its
// progress until it reaches 1.
#pragma once

#include <cstdint>

#include "engine/graphics/Camera.h"

class CameraMove : public Camera {
 public:
  CameraMove();
  ~CameraMove() override;

  void tick(double time, double dt) override;

  int32_t curve = 5;  // easing of the vector interpolation
  double duration = 1.0;
  double elapsed = 0.0;
  float progress = 0.0f;
};
