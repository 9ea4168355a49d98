// The geometry a Renderable draws: a vertex buffer in the skin's own coordinates, centred on
// (0, 0) with y up, a size, and an origin (the anchor that lands on the renderable's position).
// Skins are shared: many renderables draw the same registered skin.
#pragma once

#include "engine/core/KivBase.h"
#include "engine/graphics/VertexBuffer.h"
#include "platform/Math.h"

class Renderable;

class Skin : public KivBase {
  KIV_DECLARE_CLASS()

 public:
  Skin();
  ~Skin() override;

  using KivBase::render;
  virtual void applyOrigin(plat::math::Mat4& matrix);
  virtual bool isPointInside(float x, float y, float z);
  virtual plat::math::Vec3 getExtent();
  virtual void render(Renderable* renderable);
  virtual plat::math::Vec3 skin2local(const plat::math::Vec3& point);
  virtual plat::math::Vec3 local2skin(const plat::math::Vec3& point);

  // The origin by a keypad number, y up: 7 8 9 the top row, 4 5 6 the middle, 1 2 3 the bottom,
  // 5 and 0 the centre; above 9 nothing changes. Uses the current size, so set it after the size.
  void setAnchor(int32_t n);
  // Draws the skin once through a temporary renderable that is never culled.
  void renderAt(float x, float y, float z, uint32_t colour);

  plat::math::Vec3 origin;
  VertexBuffer vertexBuffer;
  float width = 0.0f;
  float height = 0.0f;
};
