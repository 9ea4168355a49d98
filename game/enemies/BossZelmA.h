// The shell of the final boss: a group that descends to the top edge carrying four rayguns on its
// rim. It is killed five times; each kill but the last cracks it, lets loose a swarm of kamikazes
// and drops gifts and power-ups; the last breaks it open, and the core takes its place.
#pragma once

#include <cstdint>

#include "game/core/EnemyGroup.h"

class GameController;

class BossZelmA : public EnemyGroup {
  KIV_DECLARE_CLASS()

 public:
  static constexpr int32_t LAST_STAGE = 4;
  // The spheres along the rim of the shell's picture, the middle one at x = 0.
  static constexpr int RIM_SPHERES = 17;
  static constexpr float RIM_SPHERE_SPACING = 64.0f;
  static constexpr float RIM_SPHERE_RADIUS = 128.0f;

  static bool isStage(int32_t s);

  BossZelmA();

  void serialize(Packet& packet) override;
  void local_onDamageTaken(const Vec3& position, bool fatal) override;
  void local_onDeath(GameObject* killer) override;

  void construct();
  void setBossStage(int32_t newStage);
  void local_construct();
  void local_setBossStage(int32_t newStage);

  int32_t stage = 0;
  double lastCrackSoundTime = 0.0;

 private:
  // Just above the top edge, across 90 % of the width: y drawn first, then x.
  Vec3 aboveTheField();
  void dropPowerups(GameController& gc, int count);
  void addRimSpheres();
};
