// A hit sphere of a game object: an offset in its parent's frame, a radius and the world centre
// that follows the parent, with the centre before the last move for swept tests. It answers the
// geometric questions of the game (point, moving point, sphere, beam, sector) and passes a hit on
// to its parent's damage rule. Created inside the parent's construct body on every machine.
#pragma once

#include <cstdint>

#include "engine/core/KivBase.h"
#include "engine/core/ObjectReference.h"
#include "platform/Math.h"

class GameObject;

class TargetArea : public KivBase {
  KIV_DECLARE_CLASS()

 public:
  using Vec3 = plat::math::Vec3;

  TargetArea();

  // The previous centre becomes the current one; the centre becomes the offset carried by the
  // parent's world matrix. Without a parent the centre stays.
  virtual void updateWorldPosition();
  void serialize(Packet& packet) override;

  void construct(GameObject* newParent, const Vec3& newOffset, float newRadius);
  void setActive(bool value);
  void setPrimary(bool value);
  void setDamageScale(float value);
  void local_construct(GameObject* newParent, const Vec3& newOffset, float newRadius);
  void local_setActive(bool value) { bActive = value; }
  void local_setPrimary(bool value) { bPrimary = value; }
  void local_setDamageScale(float value) { damageScale = value; }

  // Strictly inside radius + extraRadius.
  bool containsPoint(const Vec3& point, float extraRadius) const;
  // The point test along the path from the previous centre, sampled at least every diameter.
  bool sweptContainsPoint(const Vec3& point, float extraRadius) const;
  // The same for a point that moved too, from previousPoint over the same step: when it moved less
  // than the diameter it must come within, the point test; else the nearest approach of the point
  // to the sphere along both straight paths, so that a fast shot cannot step over the sphere.
  bool sweptContainsPoint(const Vec3& point, const Vec3& previousPoint, float extraRadius) const;
  bool overlaps(const TargetArea& other) const;
  bool sweptOverlaps(const TargetArea& other) const;
  // A beam from origin along angle of the given length and half-width; the distance along the
  // beam to the surface and the angle it bounces off at, each written when asked for.
  bool hitByBeam(const Vec3& origin, float angle, float length, float halfWidth, float* outDistance,
                 float* outAngle) const;
  // An unbounded wedge from origin centred on angle; alsoPrevious also takes a sphere that crossed
  // the wedge's centre line since the last update.
  bool hitBySector(const Vec3& origin, float angle, float spread, bool alsoPrevious) const;
  // The parent's damage rule with this sphere; the damage dealt.
  int hit(GameObject* attacker, int amount, int damageKinds, const Vec3& position);
  void debugDraw();

  GameObject* getParent() const;

  Vec3 centre;
  float radius = 0.0f;
  bool bActive = true;
  bool bPrimary = false;
  float damageScale = 1.0f;
  Vec3 previousCentre;
  // Weak: a sphere outlives nothing, but a sphere the wire put elsewhere must not keep a deleted
  // parent.
  ObjectReference parent;
  Vec3 offset;
};
