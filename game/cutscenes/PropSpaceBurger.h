// The flying burger, the hero's lunch: its two pictures take turns every 2 s of the scene's clock.
// Both follow the prop's position, rotation and scale.
#pragma once

#include "engine/graphics/Renderable.h"

class PropSpaceBurger : public Renderable {
 public:
  PropSpaceBurger();
  ~PropSpaceBurger() override;

  void tick(double time, double dt) override;
  void updateXform() override;
  // Whichever of the two is shown.
  void render() override;

  Renderable bun;
  Renderable bunAlt;
};
