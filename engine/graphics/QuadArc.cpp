/*
 * Lays out a strip of vertex pairs from the right end to the left and bends it by placing each
 * pair on two concentric arcs. setSegments leads to setSizeFromUV, which reaches layout only when
 * there is a texture; setBend goes to layout directly. layout also stores the radius that the two
 * point conversions read, so a direct write to bend needs layout before they are used.
 */
#include "engine/graphics/QuadArc.h"

#include <cmath>

#include "engine/graphics/Texture.h"

using plat::math::Vec3;

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kStraight = 0.001f;
}  // namespace

QuadArc::QuadArc() {
  setSegments();
  layout();
}

QuadArc::~QuadArc() = default;

void QuadArc::setSegments() {
  // segments must be at least 2, because the loops that place the pairs divide by segments - 1.
  vertexBuffer.resize(2 * segments);
  for (int32_t i = 0; i < vertexBuffer.count; ++i) {
    vertexBuffer.vertices[i].z = 0.0f;
    vertexBuffer.vertices[i].colour = 0xFFFFFFFF;
  }
  setSizeFromUV();
}

void QuadArc::setSizeFromUV() {
  if (texture == nullptr) return;
  width = (u1 - u0) * static_cast<float>(texture->width);
  height = std::fabs(v0 - v1) * static_cast<float>(texture->height);
  halfWidth = width / 2;
  halfHeight = height / 2;
  for (int32_t i = 0; i < segments; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(segments - 1);
    float u = u1 + (u0 - u1) * t;
    Vertex* pair = &vertexBuffer.vertices[2 * i];
    pair[0].u = pair[1].u = u;
    pair[0].v = v0;
    pair[1].v = v1;
  }
  layout();
}

void QuadArc::layout() {
  for (int32_t i = 0; i < segments; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(segments - 1);
    Vertex* pair = &vertexBuffer.vertices[2 * i];
    if (std::fabs(bend) < kStraight) {
      float x = halfWidth - 2 * halfWidth * t;
      pair[0].x = pair[1].x = x;
      pair[0].y = halfHeight;
      pair[1].y = -halfHeight;
    } else {
      // Arc length is radius times angle, so width 100 bent by 2 gives radius 50. A negative bend
      // makes radius negative and puts the centre below the strip.
      radius = width / bend;
      float a = bend - bend * t - kPi / 2;
      pair[0].x = (radius - halfHeight) * std::cos(a) - halfWidth;
      pair[0].y = radius + (radius - halfHeight) * std::sin(a);
      pair[1].x = (radius + halfHeight) * std::cos(a) - halfWidth;
      pair[1].y = radius + (radius + halfHeight) * std::sin(a);
    }
  }
  vertexBuffer.upload();
}

void QuadArc::setBend(float angle) {
  // Snapping to zero lets repeated tiny angles compare equal and skip the rebuild.
  if (std::fabs(angle) < kStraight) angle = 0.0f;
  if (angle == bend) return;
  bend = angle;
  layout();
}

void QuadArc::copyUV(const Quad* quad) {
  copyFrom(quad);
}

Vec3 QuadArc::skin2local(const Vec3& p) {
  if (std::fabs(bend) < kStraight) return p;
  float a = bend * (p.x + halfWidth) / (2 * halfWidth) - kPi / 2;
  float d = radius - p.y;
  return {d * std::cos(a) - halfWidth, radius + d * std::sin(a), 0.0f};
}

Vec3 QuadArc::local2skin(const Vec3& p) {
  if (std::fabs(bend) < kStraight) return p;
  float dy = p.y - radius, dx = halfWidth + p.x;
  float a = std::atan2(dy, dx);
  float r = std::sqrt(dx * dx + dy * dy);
  // With a negative bend the vector from the centre points the opposite way, hence the other
  // quarter turn and sign below.
  if (bend >= 0) return {(a + kPi / 2) / bend * 2 * halfWidth - halfWidth, radius - r, p.z};
  return {(a - kPi / 2) / bend * 2 * halfWidth - halfWidth, radius + r, p.z};
}

Vec3 QuadArc::getExtent() {
  return {-halfWidth, 2 * width / kPi + halfHeight, 0.0f};
}
