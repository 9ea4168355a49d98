// A gun arm of the saucer boss: mounted at an offset of the saucer, whose frame it follows, it
// turns its gun smoothly towards the point it is told and fires its kind's shot when told. It has
// no health, so hits on it do nothing; it goes with the saucer. The bent arm strip waits for its
// own issue: the gun shows alone.
#pragma once

#include <cstdint>

#include "game/core/Enemy.h"
#include "game/core/InterpolatedValue.h"

class UfoTentacle : public Enemy {
  KIV_DECLARE_CLASS()

 public:
  UfoTentacle();

  void tick(double time, double dt) override;
  void serialize(Packet& packet) override;
  virtual void local_fire(const Vec3& position, float angle) {
    (void)position;
    (void)angle;
  }

  // Where a kind's shot leaves the gun: length units along the angle from the position.
  static Vec3 muzzle(const Vec3& position, float angle, float length);

  void construct(const Vec3& offset, float newMountAngle, bool newFlag);
  void pointTowards(const Vec3& point, float speed);
  void fire(const Vec3& position, float angle);
  void local_construct(const Vec3& offset, float newMountAngle, bool newFlag);
  void local_pointTowards(const Vec3& point, float speed);

  bool bFlag = false;
  float mountAngle = 0.0f;
  InterpolatedValue bend{5, 1.0f, true, false};
  InterpolatedValue aim{5, 1.0f, true, true};
  Vec3 targetPoint;
};
