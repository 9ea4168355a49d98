#include "game/weapons/SpeechBubble.h"

#include <algorithm>

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/Quad.h"
#include "engine/graphics/QuadFrame.h"
#include "game/core/SavedSettings.h"

SpeechBubble::SpeechBubble(int newVariant) : variant(newVariant) {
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
  timeLeft = seconds > 0.0 ? seconds : std::max(0.1 * static_cast<double>(text.size()), 2.5);
  lines.clear();
  std::string rest = text + " ";
  if (rest.find('|') == std::string::npos) {
    lines.push_back(rest.substr(0, rest.size() - 1));
  } else {
    rest += '|';
    for (size_t bar = rest.find('|'); bar != std::string::npos; bar = rest.find('|')) {
      lines.push_back(rest.substr(0, bar));
      rest.erase(0, bar + 1);
    }
  }
  frame()->setSize(MIN_SIZE, MIN_SIZE);
  frame()->setAnchor(1);
  updateXform();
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
    setPosition(saved.x, saved.y - 4.0f, saved.z);
    colour = 0x40000000;
    Renderable::render();
    colour = savedColour;
    setPosition(saved.x, saved.y, saved.z);
  }
  Renderable::render();
}
