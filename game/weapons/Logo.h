// The animated title logo of the intro, the main menu and the end scene: the title and its glow,
// and under it the second line and its glow, which unfolds at 2 s, folds away at 5 s and comes
// back as the other second line from 5.5 s. The glows pulse; the whole fades as a TimedFade. The
// four parts are members placed in the logo's own space, not children.
#pragma once

#include <cstdint>

#include "engine/graphics/TimedFade.h"

class Logo : public TimedFade {
 public:
  explicit Logo(bool secondLine);

  void tick(double time, double dt) override;
  void render() override;
  void updateXform() override;

  uint8_t bSecondLine;
  Renderable title;
  Renderable titleGlow;
  Renderable secondLine;
  Renderable secondLineGlow;
};
