// A line of text that pops in one character after another (each springs up from its baseline with
// an overshoot and fades out at its end), or fades in and out as a whole line. Every text pops in
// over its first second, whatever its length. The heads-up display's message lines and the story
// scenes' narrator lines are made of these.
#pragma once

#include <string>

#include "engine/core/KivBase.h"
#include "platform/Math.h"

class FontQuad;

class AnimatedText : public KivBase {
 public:
  // Without a font a text makes no characters: nothing shows.
  AnimatedText(FontQuad* font = nullptr, float x = 0.0f, float y = 0.0f, float z = 0.0f,
               bool perCharacter = true);

  // The characters; then, when it may go and none is left, it marks itself dead.
  void tick(double time, double dt) override;

  // The old text goes at once; each character (or the line) lasts `seconds` after it appeared.
  void setText(const std::string& newText, double seconds);

  bool bDeleteWhenEmpty = true;
  FontQuad* pFont;
  plat::math::Vec3 position;
  bool bPerCharacter;
  // The text last set, as it was asked for.
  std::string text;
};
