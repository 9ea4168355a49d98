// The plate that announces a bonus on the heads-up display: it slides in from one plate width to
// the left of the base position that the display gives it, decelerating over half a second, and
// carries the bonus's title at its left end and its figure towards its right end.
// Built on the local player's client only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/graphics/Renderable.h"

class FontQuad;

class BonusBanner : public Renderable {
 public:
  static constexpr uint32_t TEXT_COLOUR = 0x80FFFFFF;

  BonusBanner(const std::string& title, const std::string& text, uint32_t colour);

  void tick(double time, double dt) override;
  void render() override;

  Vec3 basePosition;
  std::string title;
  std::string text;
  FontQuad* font;
};
