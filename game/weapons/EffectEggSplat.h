// An egg that hits the screen's glass: the white bursts out and settles, the yolk wobbles, then
// both slide down the glass, the white stretching as it runs, with a squeak at half a second.
// Gone once the white has left the view.
#pragma once

#include "engine/graphics/Renderable.h"

class EffectEggSplat : public Renderable {
 public:
  static constexpr double IMPACT = 0.25;
  static constexpr double SQUEAK = 0.5;

  EffectEggSplat(float x, float y, float z, float size);

  void tick(double time, double dt) override;
  // The white, then the yolk over it.
  void render() override;
  // Both sprites are drawn in the splat's frame.
  void updateXform() override;

  // The lowest frequency factor of the splat's sound, less one: bigger splats sound lower.
  static float pitchFor(float size);

  Vec3 velocity{0.0f, 0.0f, 0.0f};
  Renderable white;
  Renderable inner;
};
