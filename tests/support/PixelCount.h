// Counting what a picture of the 800 x 600 view shows around a point of the field.
#pragma once

#include <functional>

#include "platform/Math.h"
#include "support/GraphicsFixture.h"

// Every pixel with its offset from the middle of the view, y up.
inline void forEachPixel(const Picture& p,
                         const std::function<void(float x, float y, uint32_t colour)>& visit) {
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      visit(static_cast<float>(x - 400), static_cast<float>(300 - y), p.at(x, y));
}

// The pixels whose colour the test takes and whose offset from the point, y up, the region takes.
inline int countWhere(const Picture& p, const plat::math::Vec3& at,
                      const std::function<bool(uint32_t)>& looks,
                      const std::function<bool(float dx, float dy)>& region) {
  int n = 0;
  forEachPixel(p, [&](float x, float y, uint32_t colour) {
    if (region(x - at.x, y - at.y) && looks(colour)) ++n;
  });
  return n;
}

// The pixels of about the colour (a tolerance of 24 in each channel) whose offset from the point,
// y up, the region takes.
inline int countOf(const Picture& p, const plat::math::Vec3& at, uint32_t colour,
                   const std::function<bool(float dx, float dy)>& region) {
  return countWhere(
      p, at, [colour](uint32_t c) { return sameColour(c, colour, 24); }, region);
}
