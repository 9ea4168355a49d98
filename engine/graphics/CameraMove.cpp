/*
 * Advances a move's progress as elapsed time over duration; once it reaches 1, ticks change
 * nothing.
 */
#include "engine/graphics/CameraMove.h"

#include <algorithm>

CameraMove::CameraMove() = default;

CameraMove::~CameraMove() = default;

void CameraMove::tick(double, double dt) {
  if (progress >= 1.0f) return;
  elapsed += dt;
  progress = std::clamp(static_cast<float>(elapsed / duration), 0.0f, 1.0f);
}
