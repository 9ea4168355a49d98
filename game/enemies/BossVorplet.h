// The giant winged creature of the boss waves: it enters from above down its column, then roams
// from point to point of its rectangle, bobbing and dropping eggs, until it dies once. Its wings
// bend with the bob, its feet swing with them and its head winces when hit. Its variants tune it.
#pragma once

#include <cstdint>

#include "engine/graphics/Renderable.h"
#include "game/core/Enemy.h"

class QuadArc;
class Texture;

class BossVorplet : public Enemy {
  KIV_DECLARE_CLASS()

 public:
  BossVorplet();
  ~BossVorplet() override;

  void tick(double time, double dt) override;
  // Both wings, both feet, what every enemy draws (the body first), then the head.
  void render() override;
  void updateXform() override;
  void serialize(Packet& packet) override;
  void local_onDamageTaken(const Vec3& position, bool fatal) override;
  void local_onDeath(GameObject* killer) override;
  void local_attack(const Vec3& position, int32_t kind) override;

  void construct(float x);
  void local_construct(float x);

  // The wing's own bent skin.
  QuadArc* wingArc(int i) const;
  // The wing takes the picture of the skin, keeping its bend.
  void dressWing(int i, const char* skinName);
  // The head's frame for the present hurt.
  int32_t headFrame() const;

  Vec3 basePosition;
  float roamLeft = -300.0f, roamTop = 300.0f, roamRight = 300.0f, roamBottom = -100.0f;
  float pathSpeed = 0.0f;
  float eggSpeedMin = 0.0f;
  float eggSpeedMax = 0.0f;
  float sizeFactor = 1.0f;
  int32_t bossHealth = 0;
  float phase;
  Renderable wings[2];
  Renderable pairSprites[2];
  Texture* headTexture;
  Renderable head;
  float hurt = 0.0f;
  double lastPluckTime = 0.0;
  double lastFeatherTime = 0.0;

 protected:
  // The variants' tuning: points, health, path speed, egg speeds, size, attack pauses, first
  // attack and the bottom of the roaming rectangle.
  void tune(int32_t points, int32_t newHealth, float speed, float eggMin, float eggMax, float newSize,
            double pauseMin, double pauseMax, double first, float bottom);
  // The big death: the enemy shots are cleared, the smoke, sparks and fire, the sounds, the shake.
  void dieBig(GameObject* killer);
};
