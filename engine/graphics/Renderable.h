// The base of everything drawn: a colour, a skin, position, rotation, scale and post-scale, pre
// and post matrices, the world matrix made from them (rebuilt by every setter), its optional
// inverse, and a bounding circle for culling, point tests and collisions. Row vectors: a skin
// vertex v is drawn at v x pre x T(-origin) x S(scale) x R x S(postScale) x T(position) x post.
// A world matrix never includes a tree parent's transform.
#pragma once

#include <cstdint>

#include "engine/core/KivBase.h"
#include "platform/Math.h"

class Skin;

class Renderable : public KivBase {
  KIV_DECLARE_CLASS()

 public:
  using Vec3 = plat::math::Vec3;
  using Mat4 = plat::math::Mat4;

  Renderable();
  ~Renderable() override;

  void render() override;  // does not render children

  virtual void applyRenderStates();
  virtual void applyLocalXform(Mat4& matrix);
  virtual void calcXform();
  virtual void calcBounds();
  virtual void updateVisibility();
  virtual bool isPointInside(const Vec3& point);
  virtual bool isPointInsideBounds(const Vec3& point);
  virtual bool collide(Renderable* other);
  virtual Vec3 local2world(const Vec3& point);
  virtual Vec3 world2local(const Vec3& point);
  virtual void updateXform();
  virtual void setSkin(Skin* newSkin);
  virtual Skin* getSkin();
  virtual void deleteSkin();
  virtual void setPosition(float x, float y, float z);
  virtual const Vec3& getPosition();
  virtual void setRotation(float x, float y, float z);
  virtual const Vec3& getRotation();
  virtual void setAngle(float angle);
  virtual float getAngle();
  virtual void setScale(float x, float y, float z);
  virtual const Vec3& getScale();
  virtual void setScaleXY(float s);
  virtual void setPostScale(float x, float y, float z);
  virtual const Vec3& getPostScale();
  virtual void setPostScaleXY(float s);
  virtual void setPreXform(const Mat4& matrix);
  virtual void setPostXform(const Mat4& matrix);

  // Each argument that is not null, then one recomputation.
  void set(Skin* newSkin, const Vec3* newPosition, const Vec3* newRotation, const Vec3* newScale);

  uint32_t colour = 0xFFFFFFFF;
  Skin* skin = nullptr;
  Vec3 position{0, 0, 0};
  Vec3 rotation{0, 0, 0};
  Vec3 scale{1, 1, 1};
  Vec3 postScale{1, 1, 1};
  Mat4 preXform = plat::math::identity();
  Mat4 postXform = plat::math::identity();
  bool bHasInvXform = false;
  Mat4 world = plat::math::identity();
  Mat4 invWorld = plat::math::identity();
  Vec3 boundsCentre{0, 0, 0};
  float boundsRadius = 0.0f;
  float radiusScale = 1.0f;
  bool bNoRender = false;
  bool bOwnsSkin = false;

 private:
  void drawDebugCircle(float radius, uint32_t circleColour, int firstStep, bool cross);
};
