// One message line of the heads-up display: a text that appears character by character over the
// first part of its time and then stands until the time is up. Drawn with the fonts, which come
// with the display's own issue; until then it keeps what it would show.
#pragma once

#include <string>

#include "engine/core/KivBase.h"

class AnimatedText : public KivBase {
 public:
  // Characters a second while the text is typed out.
  static constexpr double TYPING_RATE = 40.0;

  void tick(double time, double dt) override;

  // An empty text, or a duration of 0 or less, blanks the line.
  void setText(const std::string& newText, double newDuration);
  // What the line shows now: the typed part while the time lasts, else nothing.
  std::string shownText() const;
  bool isShowing() const { return !text.empty() && elapsed < duration; }

  std::string text;
  double duration = 0.0;
  double elapsed = 0.0;
};
