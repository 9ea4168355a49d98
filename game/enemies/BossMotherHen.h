// The huge egg-shaped ship of the second star system: it drifts about the upper half of the field
// and is killed nine times; every kill but the last cracks its shell further and gives it fresh
// health. Every 2 seconds it fires a ring of purple bolts, one bolt more for each crack.
#pragma once

#include <cstdint>

#include "engine/graphics/Renderable.h"
#include "game/core/Enemy.h"

class BossMotherHen : public Enemy {
  KIV_DECLARE_CLASS()

 public:
  static constexpr int32_t LAST_STAGE = 8;

  BossMotherHen();
  static bool isStage(int32_t s);
  ~BossMotherHen() override;

  void tick(double time, double dt) override;
  // The shell, then its cracks.
  void render() override;
  void netPostReplicate() override;
  void serialize(Packet& packet) override;
  void local_onDamageTaken(const Vec3& position, bool fatal) override;
  void local_onDeath(GameObject* killer) override;
  void local_attack(const Vec3& position, int32_t kind) override;

  void construct();
  void setBossStage(int32_t newStage);
  void local_construct();
  void local_setBossStage(int32_t newStage);
  void showCracks();

  double lastCrackSoundTime = 0.0;
  int32_t stage = 0;
  Renderable crackOverlay;
};
