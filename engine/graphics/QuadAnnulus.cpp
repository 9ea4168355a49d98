/*
 * Builds a ring as a triangle strip of vertex pairs, even indices on radius A and odd ones on
 * radius B. setSkin writes texture coordinates and colours and ends with both radii at 0, so
 * setRadii has to follow it before the ring has any area.
 */
#include "engine/graphics/QuadAnnulus.h"

#include <algorithm>
#include <cmath>

QuadAnnulus::QuadAnnulus(int32_t n) : segments(n) {
  // The extra pair closes the ring: it repeats the first pair's position but needs its own u,
  // uRepeat instead of 0. Eight segments take 18 vertices.
  vertexBuffer.resize(2 * segments + 2);
  setSize(0, 0);
}

QuadAnnulus::~QuadAnnulus() = default;

void QuadAnnulus::setRadii(float radiusA, float radiusB) {
  constexpr double kTwoPi = 6.283185307179586;
  width = height = 2 * std::max(radiusA, radiusB);
  Vertex* v = vertexBuffer.vertices.get();
  for (int32_t i = 0; i < segments; ++i) {
    double a = kTwoPi * i / segments;
    auto c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
    v[2 * i].x = radiusA * c, v[2 * i].y = radiusA * s, v[2 * i].z = 0.0f;
    v[2 * i + 1].x = radiusB * c, v[2 * i + 1].y = radiusB * s, v[2 * i + 1].z = 0.0f;
  }
  for (int k = 0; k < 2; ++k) {
    v[2 * segments + k].x = v[k].x;
    v[2 * segments + k].y = v[k].y;
    v[2 * segments + k].z = 0.0f;
  }
  vertexBuffer.upload();
}

void QuadAnnulus::setSkin(const Quad* quad, float uRepeat) {
  // copyFrom lays the first four vertices out as a rectangle, so the ring's values have to be
  // written after it.
  copyFrom(quad);
  Vertex* v = vertexBuffer.vertices.get();
  for (int32_t j = 0; j <= segments; ++j) {
    float u = uRepeat * static_cast<float>(j) / static_cast<float>(segments);
    v[2 * j].u = v[2 * j + 1].u = u;
    v[2 * j].v = v0;
    v[2 * j + 1].v = v1;
    v[2 * j].colour = v[2 * j + 1].colour = 0xFFFFFFFF;
  }
  setRadii(0, 0);
}
