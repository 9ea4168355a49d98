// The giant winged creature of the boss waves: it enters from above down its column, then roams
// from point to point of its rectangle, bobbing and dropping eggs, until it dies once. Its variants
// tune it. Its wings, head and feet wait for their own issue: it shows its body alone.
#pragma once

#include <cstdint>

#include "game/core/Enemy.h"

class BossVorplet : public Enemy {
  KIV_DECLARE_CLASS()

 public:
  BossVorplet();

  void tick(double time, double dt) override;
  void serialize(Packet& packet) override;
  void local_onDamageTaken(const Vec3& position, bool fatal) override;
  void local_onDeath(GameObject* killer) override;
  void local_attack(const Vec3& position, int32_t kind) override;

  void construct(float x);
  void local_construct(float x);

  Vec3 basePosition;
  float roamLeft = -300.0f, roamTop = 300.0f, roamRight = 300.0f, roamBottom = -100.0f;
  float pathSpeed = 0.0f;
  float eggSpeedMin = 0.0f;
  float eggSpeedMax = 0.0f;
  float sizeFactor = 1.0f;
  int32_t bossHealth = 0;
  float phase;
  float hurt = 0.0f;
  double lastPluckTime = 0.0;

 protected:
  // The variants' tuning: points, health, path speed, egg speeds, size, attack pauses, first
  // attack and the bottom of the roaming rectangle.
  void tune(int32_t points, int32_t newHealth, float speed, float eggMin, float eggMax, float newSize,
            double pauseMin, double pauseMax, double first, float bottom);
  // The big death: the enemy shots are cleared, the smoke, sparks and fire, the sounds, the shake.
  void dieBig(GameObject* killer);
};
