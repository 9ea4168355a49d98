#include "support/TestFont.h"

#include <vector>

#include "engine/graphics/FontQuad.h"
#include "engine/graphics/Texture.h"
#include "support/GraphicsFixture.h"

namespace {

bool isAccent(int code) {
  return code == 96 || code == 136 || code == 152 || code == 168 || code == 176 || code == 180;
}

}  // namespace

int glyphWidth(int code) {
  if (isAccent(code)) return 5;
  return 3 + code % 6;
}

int glyphHeight(int code) {
  if (isAccent(code)) return 3;
  if (code == 184) return 15;  // the cedilla hangs below the line
  return 12;
}

TestFont::TestFont(const std::string& fileName, int spacing) {
  std::vector<SkinRect> skins;
  for (int c = 0; c < 256; ++c) skins.push_back({c % 16 * 16, c / 16 * 16, glyphWidth(c), glyphHeight(c)});
  texture = loadTexture(
      fileName, 256, 256,
      [](int x, int y) {
        const int code = y / 16 * 16 + x / 16;
        return x % 16 < glyphWidth(code) && y % 16 < glyphHeight(code) ? 0xFFFFFFFFu : 0x00FFFFFFu;
      },
      skins);
  font = std::make_unique<FontQuad>();
  font->defaultSpacing = spacing;
  font->bCacheFillWhite = true;
  font->addTexture(texture.get(), 0);
}

TestFont::~TestFont() {
  font.reset();  // its cache before the glyphs
  texture.reset();
}
