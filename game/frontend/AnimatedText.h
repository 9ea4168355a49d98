// One message line of the heads-up display: a text that appears character by character over the
// first part of its time and then stands until the time is up, or, as a whole line, shows for its
// time. It is drawn in its font, centred on its position: on its baseline character by character,
// with its bottom edge there as a whole line.
#pragma once

#include <string>

#include "engine/core/KivBase.h"
#include "platform/Math.h"

class FontQuad;

class AnimatedText : public KivBase {
 public:
  // Characters a second while the text is typed out.
  static constexpr double TYPING_RATE = 40.0;

  AnimatedText(FontQuad* font, float x, float y, float z, bool perCharacter);

  // With bDeleteWhenEmpty, the line marks itself dead once it shows nothing.
  void tick(double time, double dt) override;
  void render() override;

  // An empty text, or a duration of 0 or less, blanks the line.
  void setText(const std::string& newText, double newDuration);
  // What the line shows now: the typed part while the time lasts, else nothing.
  std::string shownText() const;
  bool isShowing() const { return !text.empty() && elapsed < duration; }

  bool bDeleteWhenEmpty = true;
  FontQuad* pFont;
  plat::math::Vec3 position;
  bool bPerCharacter;
  std::string text;
  double duration = 0.0;
  double elapsed = 0.0;
};
