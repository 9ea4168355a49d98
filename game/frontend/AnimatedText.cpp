#include "game/frontend/AnimatedText.h"

#include <algorithm>

void AnimatedText::tick(double, double dt) {
  elapsed += dt;
}

void AnimatedText::setText(const std::string& newText, double newDuration) {
  text = newText;
  duration = newDuration;
  elapsed = 0.0;
}

std::string AnimatedText::shownText() const {
  if (!isShowing()) return "";
  auto typed = static_cast<size_t>(elapsed * TYPING_RATE) + 1;
  return text.substr(0, std::min(typed, text.size()));
}
