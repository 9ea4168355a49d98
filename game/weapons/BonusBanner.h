// The plate that announces a bonus on the heads-up display: it slides in from one plate width to
// the left of the base position that the display gives it, decelerating over half a second.
// Built on the local player's client only. Drawn as its plate; the title and the figure on it
// are printed in the tiny font, which comes with the fonts.
#pragma once

#include <cstdint>
#include <string>

#include "engine/graphics/Renderable.h"

class BonusBanner : public Renderable {
 public:
  BonusBanner(const std::string& title, const std::string& text, uint32_t colour);

  void tick(double time, double dt) override;

  Vec3 basePosition;
  std::string title;
  std::string text;
};
