// A text that rises 64 units a second and fades out in its last quarter second: damage and score
// figures and the overheat warning, in the small outlined font, centred over its point.
#pragma once

#include <cstdint>
#include <string>

#include "engine/graphics/TimedText.h"

class EffectFloatingText : public TimedText {
 public:
  static constexpr double FADE_OUT = 0.25;

  EffectFloatingText(float x, float y, float z, const std::string& text, uint32_t colour, double lifetime);

  void tick(double time, double dt) override;
};
