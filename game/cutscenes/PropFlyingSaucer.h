// The pizza delivery saucer: it runs through its frames twice a second.
#pragma once

#include "engine/graphics/Renderable.h"

class Texture;

class PropFlyingSaucer : public Renderable {
 public:
  PropFlyingSaucer();
  ~PropFlyingSaucer() override;

  void tick(double time, double dt) override;

  Texture* frames;
  float phase;
};
