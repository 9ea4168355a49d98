// The snow in front of the main menu: 128 flakes that fall 64 units a second, sway 16 units to
// either side and tumble, wrapped into a box of the screen's size times the spread around the
// camera they follow, at depths between 0 and a third of the screen's width nearer the viewer.
// The flakes are its own array, not children: it ticks and draws them itself.
#pragma once

#include <memory>

#include "engine/core/KivBase.h"
#include "engine/graphics/Renderable.h"

class Camera;

class SnowFall : public KivBase {
 public:
  static constexpr int FLAKES = 128;

  // The camera is not owned.
  SnowFall(Camera* camera, float spread);
  ~SnowFall() override;

  void tick(double time, double dt) override;
  void render() override;

  struct Flake {
    Renderable sprite;
    float phase = 0.0f;  // radians, in [0, 2 pi)
    plat::math::Vec3 base;
  };

  Camera* pCamera;
  std::unique_ptr<Flake[]> flakes;
  int32_t flakeCount = FLAKES;
  float spread;
};
