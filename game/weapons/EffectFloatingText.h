// A text that rises 64 units a second and fades out in its last quarter second: damage and score
// figures and the overheat warning. Printed in the outlined small font, which comes with the
// fonts; until then it lives and moves unseen.
#pragma once

#include <cstdint>
#include <string>

#include "engine/graphics/Renderable.h"

class EffectFloatingText : public Renderable {
 public:
  EffectFloatingText(float x, float y, float z, const std::string& text, uint32_t colour, double lifetime);

  void tick(double time, double dt) override;

  std::string text;
  double lifetime;
  double fadeOut = 0.25;
  uint32_t baseColour;
};
