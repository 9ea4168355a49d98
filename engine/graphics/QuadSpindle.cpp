/*
 * Shapes a strip with a half-wave of sine, using QuadBeam's shared layout and texture copy. The
 * ends get endWidth; with eight pairs none lies at t = 0.5, and the nearest two reach about 0.975
 * of the way to middleWidth.
 */
#include "engine/graphics/QuadSpindle.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/QuadBeam.h"

QuadSpindle::QuadSpindle() {
  vertexBuffer.resize(2 * segments);
  setSize(0, 0);
}

QuadSpindle::~QuadSpindle() = default;

void QuadSpindle::setShape(float length, float endWidth, float middleWidth) {
  constexpr float kPi = 3.14159265358979f;
  height = std::max(endWidth, middleWidth);
  QuadBeam::layoutStrip(this, segments, length, [&](float t) {
    return endWidth / 2 + (middleWidth / 2 - endWidth / 2) * std::sin(kPi * t);
  });
}

void QuadSpindle::copyUV(const Quad* quad) {
  QuadBeam::copyStripUV(this, quad, segments);
}
