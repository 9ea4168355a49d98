// A camera move to a given point.
#pragma once

#include "engine/graphics/CameraMove.h"

class CameraMoveTo : public CameraMove {
 public:
  CameraMoveTo(float x, float y, float z);
  ~CameraMoveTo() override;
};
