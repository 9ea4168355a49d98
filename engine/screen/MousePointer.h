// The sprite that follows the mouse in the screen stack's pointer layer: it stands where the
// layer sees the mouse and runs through its skins in an eighth of a second while a button is
// held, and back when it is let go.
#pragma once

#include "engine/graphics/Renderable.h"

class Texture;

class MousePointer : public Renderable {
 public:
  // The "mousePointer" picture must be loaded.
  MousePointer();

  void tick(double time, double dt) override;

  Texture* texture;
  float animationValue = 0.0f;
};
