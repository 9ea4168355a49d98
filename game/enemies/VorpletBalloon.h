// A creature hanging from a bunch of balloons: every time its health runs out a balloon pops and
// it goes on with fresh health; with none left it tumbles down out of the field, and only the next
// death kills it. It lays eggs as the creature does, every 3 to 10 seconds.
#pragma once

#include <cstdint>

#include "game/core/Enemy.h"
#include "game/core/InterpolatedValue.h"

class VorpletBalloon : public Enemy {
  KIV_DECLARE_CLASS()

 public:
  static constexpr int32_t MAXSTAGE = 5;

  VorpletBalloon();

  void tick(double time, double dt) override;
  void netPostReplicate() override;
  void serialize(Packet& packet) override;
  void local_onDamageTaken(const Vec3& position, bool fatal) override;
  void local_onDeath(GameObject* killer) override;
  void local_attack(const Vec3& position, int32_t kind) override;

  void construct(int32_t startingStage);
  void setEnemyStage(int32_t newStage);
  void local_construct(int32_t startingStage);
  void local_setEnemyStage(int32_t newStage);
  void updateSkin();

  int32_t stage = 0;
  float swingPhase = 0.0f;
  double lastPluckTime = 0.0;
  InterpolatedValue hitBounce{2, 4.0f, true, false};
};
