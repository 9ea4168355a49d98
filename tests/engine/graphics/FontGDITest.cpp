// The debug text printer: white text on the back buffer in screen pixels, over the frame.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Kiv.h"
#include "engine/graphics/FontGDI.h"
#include "engine/screen/Context.h"
#include "support/GraphicsFixture.h"

using plat::text::Font;

TEST(FontGDI, PrintsTheFormattedTextInWhiteWithItsFirstCellAtThePoint) {
  TestEngine engine(kWindowedConfig);
  Context scene;
  const uint32_t grey = 0xFF406080;
  drawFrame(scene, grey);
  kiv->pFontGDI->print(20, 30, "x=%d %s", 42, "ok");
  const std::string text = "x=42 ok";
  Picture p = readBackBuffer();
  const Font& font = *kiv->pFontGDI->font;
  int inked = 0;
  // The scan takes in a margin of 5 pixels on every side, so ink outside the text's cells fails
  // too.
  for (int y = 25; y < 30 + Font::kCellHeight + 5; ++y) {
    for (int x = 15; x < 20 + Font::kCellWidth * static_cast<int>(text.size()) + 5; ++x) {
      const int cell = (x - 20) / Font::kCellWidth, column = (x - 20) % Font::kCellWidth, row = y - 30;
      // The tests on x, cell and row come first, so no index runs outside the text or the glyph.
      // The glyph's leftmost column is bit 0x10 and the fifth is 0x01.
      const bool ink = x >= 20 && cell < static_cast<int>(text.size()) && row >= 0 &&
                       row < Font::kCellHeight && column < 5 &&
                       (font.glyph(static_cast<uint8_t>(text[cell]))[row] & (0x10 >> column));
      inked += ink;
      EXPECT_PIXEL(p, x, y, ink ? 0xFFFFFFFFu : grey);
    }
  }
  // Guards against an empty font, with which a plain grey picture would pass.
  EXPECT_GT(inked, 40);
}
