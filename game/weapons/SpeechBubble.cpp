/*
 * Breaks a text into lines, sizes a frame around them and draws both while time is left. setText
 * does all the measuring, so render only prints the stored lines from top to bottom. The
 * constructor leaves no time on the clock and tick marks an expired bubble dead while bAutoExpire
 * is set, so a new bubble needs a text before its first tick or that flag cleared.
 */
#include "game/weapons/SpeechBubble.h"

#include <algorithm>

#include "engine/core/DisplayField.h"
#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/Quad.h"
#include "engine/graphics/QuadFrame.h"
#include "game/core/SavedSettings.h"

SpeechBubble::SpeechBubble(int newVariant)
    : variant(newVariant), font(kiv->pResourceManager->get<FontQuad>("fontTiny")) {
  auto* source = kiv->pResourceManager->get<Quad>(variant == 0 ? "speechBubble:0" : "speechBubble:1");
  auto* bubble = new QuadFrame(source);
  bubble->setMargins(25, 15, 15, 25);
  bubble->setSize(MIN_SIZE, MIN_SIZE);
  bubble->setAnchor(1);
  setSkin(bubble);
  bOwnsSkin = true;
  setText("", 0.0);
}

QuadFrame* SpeechBubble::frame() const {
  return static_cast<QuadFrame*>(skin);
}

void SpeechBubble::setText(const std::string& text, double seconds) {
  if (text.empty()) {
    timeLeft = 0.0;
    return;
  }
  // Twenty characters would give 2 s and are raised to 2.5 s; fifty give 5 s.
  timeLeft = seconds > 0.0 ? seconds : std::max(0.1 * static_cast<double>(text.size()), 2.5);
  lines.clear();
  // wrap depends on this closing space to end the last word.
  std::string rest = text + " ";
  int32_t wrapWidth = static_cast<int32_t>(displayField().fovWidth) / 3;
  if (rest.find('|') == std::string::npos) {
    wrap(rest, wrapWidth);
  } else {
    // The added bar closes the last piece like the others: a|b leaves the loop as two lines, and
    // the remainder is empty.
    rest += '|';
    for (size_t bar = rest.find('|'); bar != std::string::npos; bar = rest.find('|')) {
      lines.push_back(rest.substr(0, bar));
      rest.erase(0, bar + 1);
    }
  }
  int32_t widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, font->measure(line, false).width);
  float w = static_cast<float>(widest + 20);
  // Three lines of a font 12 high give 13 * 3 + 20 = 59.
  float h = static_cast<float>((font->lineHeight + 1) * static_cast<int32_t>(lines.size()) + 20);
  frame()->setSize(std::max(w, MIN_SIZE), std::max(h, MIN_SIZE));
  frame()->setAnchor(1);
  updateXform();
}

// Greedy, word by word: each line ends at the last space up to which the text still fits, and a
// first word too wide for a line stands alone. The text ends in a space, which ends the last line.
void SpeechBubble::wrap(const std::string& text, int32_t width) {
  std::string rest = text;
  while (!rest.empty()) {
    size_t end = std::string::npos;
    // With room for five characters in "aa bb cc ", the space after bb still fits and the one
    // after cc does not, so the line is "aa bb" and "cc " remains.
    for (size_t space = rest.find(' '); space != std::string::npos; space = rest.find(' ', space + 1)) {
      if (font->measure(std::string_view(rest).substr(0, space), false).width > width) {
        if (end == std::string::npos) end = space;
        break;
      }
      end = space;
    }
    lines.push_back(rest.substr(0, end));
    // Removes the line and its space, so what remains is empty or still ends in a space. Without
    // any space end would be npos, npos + 1 would wrap to 0, nothing would be erased and the loop
    // would not end.
    rest.erase(0, end + 1);
  }
}

void SpeechBubble::tick(double time, double dt) {
  KivBase::tick(time, dt);
  timeLeft -= dt;
  if (timeLeft <= 0.0 && bAutoExpire) bDead = true;
}

void SpeechBubble::render() {
  if (timeLeft <= 0.0) return;
  SavedSettings* settings = SavedSettings::running;
  bool detail = settings == nullptr || settings->detailLevel >= 1;
  if (detail && !kiv->pKivGraphics->bBrokenAlphaOp) {
    Vec3 saved = position;
    uint32_t savedColour = colour;
    // The shadow is this same frame drawn four units lower in another colour, so position and
    // colour must both be restored before the real frame is drawn.
    setPosition(saved.x, saved.y - 4.0f, saved.z);
    colour = SHADOW_COLOUR;
    Renderable::render();
    colour = savedColour;
    setPosition(saved.x, saved.y, saved.z);
  }
  Renderable::render();
  int32_t lineHeight = font->lineHeight;
  int32_t count = static_cast<int32_t>(lines.size());
  auto x = static_cast<float>(static_cast<int32_t>(boundsCentre.x));
  int32_t y = static_cast<int32_t>(boundsCentre.y) + (count - 1) * lineHeight / 2 + 5;
  for (const std::string& line : lines) {
    font->printAt(x, static_cast<float>(y), 0.0f, TEXT_COLOUR, FontQuad::CENTRED | FontQuad::MIDDLE, line);
    y -= lineHeight;
  }
}
