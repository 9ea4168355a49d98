// A rock or a glowing lava rock of one of three sizes that crosses the field in a straight line,
// turning by a frame animation, and is removed by the server once it is out and moving away.
#pragma once

#include <cstdint>

#include "game/core/Enemy.h"

class Texture;

class Asteroid : public Enemy {
  KIV_DECLARE_CLASS()

 public:
  static constexpr int32_t SIZES = 3;

  Asteroid();

  void tick(double time, double dt) override;
  void netPostReplicate() override;
  void serialize(Packet& packet) override;
  void local_onDeath(GameObject* killer) override;

  void construct(bool lava, const Vec3& at, float speed, float direction, int32_t sizeClass);
  void local_construct(int32_t lava, const Vec3& at, float speed, float direction, int32_t sizeClass);

  int32_t bLava = 0;
  int32_t size = 0;
  Vec3 velocity;
  float spinPhase;
  float spinRate = 0.0f;
  Texture* texture = nullptr;
};
