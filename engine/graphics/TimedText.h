// A text shown in a font for a lifetime, after an optional delay, fading in and out by alpha, with
// an optional drop shadow; it marks itself dead at the end. All times are seconds.
#pragma once

#include <cstdint>
#include <string>

#include "engine/graphics/Renderable.h"

class FontQuad;

class TimedText : public Renderable {
 public:
  TimedText(float x, float y, float z, const std::string& text, FontQuad* font, uint32_t colour);

  // Ages the text; its state and children are not ticked.
  void tick(double time, double dt) override;
  void render() override;

  bool bDeleteWhenDone = true;
  bool bShadow = true;
  double delay = 0.0;
  double lifetime = 999999.0;
  double fadeIn = 0.0;
  double fadeOut = 0.0;
  uint32_t printFlags = 1;  // centred on the position
  FontQuad* font;           // not owned
  std::string text;
  double time = 0.0;  // lived after the delay
};
