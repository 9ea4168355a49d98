#include "game/frontend/AnimatedText.h"

#include "engine/graphics/FontQuad.h"
#include "engine/graphics/Quad.h"
#include "engine/graphics/TimedText.h"
#include "game/frontend/AnimatedTextChar.h"

using plat::math::Vec3;

AnimatedText::AnimatedText(FontQuad* font, float x, float y, float z, bool perCharacter)
    : pFont(font), position(x, y, z), bPerCharacter(perCharacter) {}

void AnimatedText::tick(double time, double dt) {
  KivBase::tick(time, dt);
  if (bDeleteWhenEmpty && firstChild() == nullptr) bDead = true;
}

void AnimatedText::setText(const std::string& newText, double seconds) {
  deleteChildren();
  text = newText;
  if (newText.empty() || pFont == nullptr) return;
  if (!bPerCharacter) {
    auto* line = new TimedText(position.x, position.y, position.z, newText, pFont, 0xFFFFFFFF);
    line->fadeIn = 1.0;
    line->fadeOut = 1.0;
    line->lifetime = seconds + 1.0;
    line->printFlags = FontQuad::CENTRED | FontQuad::BOTTOM;
    line->bShadow = false;
    addLast(line);
    return;
  }
  float pen = position.x - static_cast<float>(pFont->measure(newText, false).width / 2);
  const double n = static_cast<double>(newText.size());
  const auto rise = static_cast<float>(pFont->capHeight);
  for (size_t i = 0; i < newText.size(); ++i) {
    const auto code = static_cast<uint8_t>(newText[i]);
    const FontCharData& glyph = pFont->charData[code];
    const double start = static_cast<double>(i) / n;
    if (Quad* base = glyph.pBaseQuad) {
      const Vec3 home{pen + base->width / 2.0f, position.y, position.z};
      addLast(new AnimatedTextChar(base, home, start, seconds, rise));
    }
    if (Quad* accent = glyph.pAccentQuad) {
      const Vec3 home{pen + static_cast<float>(glyph.accentX) + accent->width / 2.0f,
                      position.y + static_cast<float>(glyph.accentY), position.z};
      addLast(new AnimatedTextChar(accent, home, start, seconds, rise));
    }
    pen += static_cast<float>(pFont->getCharSize(code).width + glyph.spacing);
  }
}
