// A gun arm of the saucer boss: mounted at an offset of the saucer, whose frame it follows, it
// bends its arm strip and turns the gun at the strip's tip smoothly towards the point it is told,
// and fires its kind's shot when told. It has no health, so hits on it do nothing; it goes with
// the saucer.
#pragma once

#include <cstdint>

#include "engine/graphics/Renderable.h"
#include "game/core/Enemy.h"
#include "game/core/InterpolatedValue.h"

class QuadArc;

class UfoTentacle : public Enemy {
  KIV_DECLARE_CLASS()

 public:
  UfoTentacle();
  ~UfoTentacle() override;

  void tick(double time, double dt) override;
  // The arm, then what every enemy draws (the gun).
  void render() override;
  void netPostReplicate() override;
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

  // The arm's own bent skin; null before post-replication.
  QuadArc* armArc() const;

  bool bFlag = false;
  float mountAngle = 0.0f;
  Renderable arm;
  InterpolatedValue bend{5, 1.0f, true, false};
  InterpolatedValue aim{5, 1.0f, true, true};
  Vec3 targetPoint;
};
