// The core of the final boss, freed when the shell breaks: it drops through the field, then roams
// the whole of it without firing, shrinking as it weakens and spinning faster.
#pragma once

#include <cstdint>

#include "engine/graphics/Renderable.h"
#include "game/core/Enemy.h"

class BossZelmB : public Enemy {
  KIV_DECLARE_CLASS()

 public:
  // Radians per second squared that the way it moves adds to its spin.
  static constexpr float kSpinPush = 5.0f;

  BossZelmB();
  ~BossZelmB() override;

  void tick(double time, double dt) override;
  // The core, then the white over it.
  void render() override;
  void local_onDamageTaken(const Vec3& position, bool fatal) override;
  void local_onDeath(GameObject* killer) override;

  void construct();
  void local_construct();

  int32_t fullHealth = 200000;
  double lastBubbleSoundTime = 0.0;
  float spin = 0.0f;
  float hurt = 0.0f;
  Renderable core;
};
