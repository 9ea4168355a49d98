/*
 * Everything shown follows from the text and the time elapsed since setText, which restarts the
 * clock; no count of typed characters is kept.
 */
#include "game/frontend/AnimatedText.h"

#include <algorithm>

#include "engine/graphics/FontQuad.h"

AnimatedText::AnimatedText(FontQuad* font, float x, float y, float z, bool perCharacter)
    : pFont(font), position{x, y, z}, bPerCharacter(perCharacter) {}

void AnimatedText::tick(double, double dt) {
  elapsed += dt;
  // A fresh line has no text, so it needs setText before its first tick or it dies there, unless
  // bDeleteWhenEmpty is cleared.
  if (bDeleteWhenEmpty && !isShowing()) bDead = true;
}

void AnimatedText::render() {
  if (pFont == nullptr || !isShowing()) return;
  if (!bPerCharacter) {
    pFont->printAt(position.x, position.y, position.z, 0xFFFFFFFF, FontQuad::CENTRED | FontQuad::BOTTOM,
                   text);
    return;
  }
  // The typed part stands where it stands in the whole text.
  float left = position.x - static_cast<float>(pFont->measure(text, false).width / 2);
  pFont->printAt(left, position.y, position.z, 0xFFFFFFFF, FontQuad::CAP_HEIGHT, shownText());
}

void AnimatedText::setText(const std::string& newText, double newDuration) {
  text = newText;
  duration = newDuration;
  elapsed = 0.0;
}

std::string AnimatedText::shownText() const {
  if (!isShowing()) return "";
  // The added 1 shows the first character at once: after 0.5 s, 20 + 1 = 21 are out.
  auto typed = static_cast<size_t>(elapsed * TYPING_RATE) + 1;
  return text.substr(0, std::min(typed, text.size()));
}
