// A quad bent along an arc: a strip of vertex pairs whose left end stays put while the centre
// line bends around a point above it, its length kept.
#pragma once

#include <cstdint>

#include "engine/graphics/Quad.h"

class QuadArc : public Quad {
 public:
  QuadArc();
  ~QuadArc() override;

  plat::math::Vec3 getExtent() override;
  plat::math::Vec3 skin2local(const plat::math::Vec3& point) override;
  plat::math::Vec3 local2skin(const plat::math::Vec3& point) override;
  void setSizeFromUV() override;
  // After a new segment count has been stored.
  virtual void setSegments();
  virtual void layout();

  // Below 0.001 in size the quad is straight.
  void setBend(float angle);
  void copyUV(const Quad* quad);

  int32_t segments = 2;
  float bend = 0.0f;
  float radius = 0.0f;
  float halfWidth = 0.0f;
  float halfHeight = 0.0f;
};
