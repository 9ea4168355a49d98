// The frying pan that the hero holds up as a shield: it swings through its frames and back once a
// second.
#pragma once

#include "engine/graphics/Renderable.h"

class Texture;

class PropFryingPan : public Renderable {
 public:
  PropFryingPan();
  ~PropFryingPan() override;

  void tick(double time, double dt) override;

  Texture* frames;
  float phase;
};
