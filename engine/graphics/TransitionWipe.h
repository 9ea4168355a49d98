// The full-screen transition that the screen stack draws over the screen: two black spiral arms
// that wind in from the screen's corners and thicken until the screen is black, or unwind again,
// one full wipe per second. Set the target to 1 to cover the screen and to 0 to uncover it.
#pragma once

#include "engine/graphics/Renderable.h"

class TransitionWipe : public Renderable {
 public:
  TransitionWipe();

  // Moves the progress toward the target; its state and children are not ticked.
  void tick(double time, double dt) override;
  void render() override;

  float progress = 0.0f;  // 0: nothing covered, 1: the screen black
  float target = 0.0f;
};
