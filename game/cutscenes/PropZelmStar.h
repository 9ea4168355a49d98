// The Zelm-Star under construction, at one of its stages: its base, the stage's scaffolding and a
// loose part that the scene slides into place or away and tints from white to magenta. All three
// follow the prop's position, rotation and scale.
#pragma once

#include "engine/graphics/Renderable.h"
#include "game/core/InterpolatedValue.h"
#include "game/core/InterpolatedVector.h"

class PropZelmStar : public Renderable {
 public:
  // Stage 0 to 3 of the construction.
  explicit PropZelmStar(int stage);
  ~PropZelmStar() override;

  void tick(double time, double dt) override;
  void updateXform() override;
  // The base, the part, then the stage.
  void render() override;

  InterpolatedVector partOffset;  // where the part sits in the star's own space
  InterpolatedValue tint;         // 0 white, 1 magenta
  Renderable base;
  Renderable stage;
  Renderable part;
};
