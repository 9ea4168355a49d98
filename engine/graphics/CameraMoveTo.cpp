/*
 * Sets a move's destination, with the target at the same x and y.
 */
#include "engine/graphics/CameraMoveTo.h"

CameraMoveTo::CameraMoveTo(float x, float y, float z) {
  position = {x, y, z};
  target.x = x;
  target.y = y;
}

CameraMoveTo::~CameraMoveTo() = default;
