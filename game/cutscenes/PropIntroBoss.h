// The boss that meets the hero at the half-built star: its body bobs 4 units and squashes and
// stretches by 1/32 once a second while its wings beat through their frames and back. The scene
// moves it by its base position and grows it by its base scale.
#pragma once

#include "engine/graphics/Renderable.h"

class Texture;

class PropIntroBoss : public Renderable {
 public:
  PropIntroBoss();
  ~PropIntroBoss() override;

  void tick(double time, double dt) override;
  // The wings, then the body.
  void render() override;

  Vec3 basePosition{0, 0, 0};
  float baseScale = 1.0f;
  float phase;  // of the one-second cycle
  Texture* wingFrames;
  Renderable wings;
};
