// Text written into a surface through a drawing context: the glyphs' pixels in the text colour,
// nothing else touched, cut at the surface's edges; and the face's glyphs themselves.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "platform/Text.h"

namespace gfx = plat::gfx;
using plat::text::Font;

namespace {

// The drawing test puts its text at row 24 of these 32, so glyph rows from 8 on fall below the
// bottom edge.
constexpr int kWidth = 64, kHeight = 32;

// A windowless display of 32 or 16 bits with one back buffer.
struct Screen {
  explicit Screen(int bpp) {
    EXPECT_EQ(gfx::Display::create(&display), plat::kOk);
    // Only the 16-bit case sets a mode; at 32 bits the surface takes the format the display starts
    // with.
    display->setCooperativeLevel(nullptr, bpp != 32);
    if (bpp != 32) display->setDisplayMode(kWidth, kHeight, bpp);
    gfx::SurfaceDesc want;
    want.flags = gfx::descFlags::Caps | gfx::descFlags::Width | gfx::descFlags::Height;
    want.width = kWidth;
    want.height = kHeight;
    want.caps = gfx::surfaceCaps::OffscreenPlain | gfx::surfaceCaps::ThreeDDevice;
    EXPECT_EQ(display->createSurface(want, &back), plat::kOk);
  }
  // Copies the surface's pixels out as plain numbers. The offset is the pixel index times the
  // pixel size, so the rows must follow each other without padding.
  std::vector<uint32_t> raw() {
    gfx::SurfaceDesc d;
    EXPECT_EQ(back->lock(&d), plat::kOk);
    std::vector<uint32_t> out(kWidth * kHeight);
    const size_t bytes = d.pixelFormat.bitCount / 8;
    for (int i = 0; i < kWidth * kHeight; ++i) {
      // Zeroed first because a 16-bit pixel fills only two of the four bytes; 0xFC00 then compares
      // as 0x0000FC00.
      uint32_t v = 0;
      std::memcpy(&v, static_cast<const uint8_t*>(d.surface) + i * bytes, bytes);
      out[i] = v;
    }
    back->unlock();
    return out;
  }

  std::unique_ptr<gfx::Display> display;
  std::unique_ptr<gfx::Surface> back;
};

// Column 0 is bit 0x10 of the row byte and column 4 is bit 0x01; further columns shift to zero and
// read as blank. Positions outside the cell are refused before the glyph is indexed, so callers
// may pass negative offsets.
bool inked(const Font& font, uint8_t code, int column, int row) {
  return column >= 0 && column < Font::kCellWidth && row >= 0 && row < Font::kCellHeight &&
         (font.glyph(code)[row] & (0x10 >> column)) != 0;
}

}  // namespace

TEST(Text, GlyphsAreDrawnInTheTextColourOverWhatWasThereAndCutAtTheEdges) {
  struct Case {
    int bpp;
    // In 16 bits the ink packs as 5-6-5: red 31 gives 0xF800 and green 128 / 4 = 32 gives 0x0400,
    // together 0xFC00.
    uint32_t background, ink;  // raw pixels of the format
  };
  // COLORREF 0x000080FF is red 255, green 128, blue 0.
  for (const Case& c : {Case{32, 0x00204060, 0x00FF8000}, Case{16, 0x2104, 0xFC00}}) {
    SCOPED_TRACE(c.bpp);
    Screen s(c.bpp);
    s.back->fill(nullptr, c.background);
    std::unique_ptr<plat::text::DeviceContext> dc;
    ASSERT_EQ(plat::text::getDC(s.back.get(), &dc), plat::kOk);
    const Font font{plat::text::LogFont{}};
    EXPECT_EQ(dc->selectFont(&font), nullptr);
    EXPECT_EQ(dc->setTextColour(0x000080FF), 0x00FFFFFFu);  // white until set
    const char text[] = "Hj!";
    const int x = -3, y = 24;  // the H's first columns and the j's descender lie outside
    ASSERT_EQ(dc->textOut(x, y, text, 3), plat::kOk);
    std::vector<uint32_t> pixels = s.raw();
    int inkedPixels = 0;
    for (int py = 0; py < kHeight; ++py) {
      for (int px = 0; px < kWidth; ++px) {
        // Division rounds toward zero, so a small negative offset would land in cell 0 without the
        // explicit -1. With x = -3, pixel 0 has offset 3 and shows column 3 of the H.
        const int cell = px - x >= 0 ? (px - x) / Font::kCellWidth : -1;
        const bool expected =
            cell >= 0 && cell < 3 &&
            inked(font, static_cast<uint8_t>(text[cell]), (px - x) % Font::kCellWidth, py - y);
        inkedPixels += expected;
        EXPECT_EQ(pixels[py * kWidth + px], expected ? c.ink : c.background) << px << "," << py;
      }
    }
    // The expected pixels come from the same font, so blank glyphs would satisfy the loop above;
    // this count rules that out.
    EXPECT_GT(inkedPixels, 10);
    EXPECT_EQ(dc->textOut(kWidth + 5, 0, text, 3), plat::kOk);  // wholly outside: nothing
    EXPECT_EQ(s.raw(), pixels);
  }
}

TEST(Text, ABoldFontDoublesEveryColumnAndALostSurfaceGivesNoContext) {
  Screen s(32);
  s.back->fill(nullptr, 0);
  plat::text::LogFont bold;
  bold.weight = 700;
  const Font font(bold);
  std::unique_ptr<plat::text::DeviceContext> dc;
  ASSERT_EQ(plat::text::getDC(s.back.get(), &dc), plat::kOk);
  dc->selectFont(&font);
  dc->textOut(0, 0, "l", 1);
  std::vector<uint32_t> pixels = s.raw();
  // Columns run one past the cell because the doubled copy of the last column lands there. At
  // either end one of the two lookups is out of range and counts as blank.
  for (int row = 0; row < Font::kCellHeight; ++row)
    for (int column = 0; column <= Font::kCellWidth; ++column) {
      const bool expected = inked(font, 'l', column, row) || inked(font, 'l', column - 1, row);
      EXPECT_EQ(pixels[row * kWidth + column] != 0, expected) << column << "," << row;
    }

  s.display->loseSurfaces();
  EXPECT_EQ(plat::text::getDC(s.back.get(), &dc), plat::kErrSurfaceLost);
}

TEST(Text, EveryPrintableCharacterAndAccentedLetterHasAGlyphOfItsOwn) {
  const Font font{plat::text::LogFont{}};
  auto rows = [&font](uint8_t code) {
    const uint8_t* g = font.glyph(code);
    return std::vector<uint8_t>(g, g + Font::kCellHeight);
  };
  // Glyphs are compared by their row bytes; insert reports false when an equal pattern is already
  // in the set.
  std::set<std::vector<uint8_t>> seen;
  const std::vector<uint8_t> box = rows(1);
  // Codes 33 to 126; the space is left out because it must be blank, which is checked below.
  for (int code = 33; code < 127; ++code) {
    EXPECT_NE(rows(code), box) << code;
    EXPECT_TRUE(seen.insert(rows(code)).second) << "a second glyph like " << code;
  }
  EXPECT_EQ(rows(' '), std::vector<uint8_t>(Font::kCellHeight, 0));
  EXPECT_EQ(rows(0x80), box);  // no glyph of its own: a box
  struct Accented {
    uint8_t code;
    char letter;
  };
  for (Accented a : {Accented{0xE9, 'e'}, Accented{0xC0, 'A'}, Accented{0xE7, 'c'}, Accented{0xD1, 'N'},
                     Accented{0xFF, 'y'}, Accented{0xEF, 'i'}}) {
    // The unaccented letter itself would pass the row check below, so this inequality is what
    // proves that a mark was added.
    EXPECT_NE(rows(a.code), rows(a.letter)) << int(a.code);
    EXPECT_NE(rows(a.code), box) << int(a.code);
    // Every row the letter inks is inked (the i's dot aside), and the mark adds some.
    for (int r = 3; r < Font::kCellHeight; ++r)
      EXPECT_EQ(rows(a.code)[r] & rows(a.letter)[r], rows(a.letter)[r]) << int(a.code) << " row " << r;
    // The set still holds the printable characters, so an accented glyph must differ from those as
    // well as from the other accented ones.
    EXPECT_TRUE(seen.insert(rows(a.code)).second) << int(a.code);
  }
}
