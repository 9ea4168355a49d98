// Counting what a picture of the 800 x 600 view shows around a point of the field.
#pragma once

#include <functional>

#include "platform/Math.h"
#include "support/GraphicsFixture.h"

// The pixels of about the colour (a tolerance of 24 in each channel) whose offset from the point,
// y up, the region takes.
inline int countOf(const Picture& p, const plat::math::Vec3& at, uint32_t colour,
                   const std::function<bool(float dx, float dy)>& region) {
  int n = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      float dx = static_cast<float>(x - 400) - at.x, dy = static_cast<float>(300 - y) - at.y;
      if (region(dx, dy) && sameColour(p.at(x, y), colour, 24)) ++n;
    }
  return n;
}
