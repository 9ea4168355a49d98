/*
 * Counts down the delay, then the age, and writes the fade into the colour's alpha byte, from
 * which drawing also derives the shadow's strength.
 */
#include "engine/graphics/TimedText.h"

#include <algorithm>

#include "engine/graphics/FontQuad.h"

TimedText::TimedText(float x, float y, float z, const std::string& newText, FontQuad* newFont,
                     uint32_t newColour)
    : font(newFont), text(newText) {
  colour = newColour;
  position = {x, y, z};
  updateXform();
}

void TimedText::tick(double, double dt) {
  if (delay > 0.0) {
    delay -= dt;
    if (delay > 0.0) return;
  }
  if (time < lifetime) {
    // Capping the age keeps the fade-out alpha from going negative and, when fadeOut is zero,
    // keeps its division from being reached.
    time = std::min(time + dt, lifetime);
    if (fadeIn > 0.0 || fadeOut > 0.0) {
      int alpha = 255;
      if (fadeIn > time)
        alpha = static_cast<int>(time / fadeIn * 255);
      else if (time > lifetime - fadeOut)
        alpha = static_cast<int>((lifetime - time) / fadeOut * 255);
      colour = (colour & 0x00FFFFFF) | static_cast<uint32_t>(alpha) << 24;
    }
  } else if (bDeleteWhenDone) {
    bDead = true;
  }
}

void TimedText::render() {
  if (bNoRender || delay > 0.0 || time >= lifetime) return;
  if (bShadow) {
    // The shadow fades with the text: alpha 255 gives 64 here.
    const auto shadowAlpha = static_cast<uint32_t>((colour >> 24) * 0.2509804);
    font->printShadowed(this, printFlags, text, 0.0f, -4.0f, 0.0f, shadowAlpha << 24);
  } else {
    font->print(this, printFlags, text);
  }
}
