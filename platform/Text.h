// Text drawn into a surface of the display, where the old system's drawing contexts wrote it: a font
// made from a description, and a drawing context on a surface that writes the glyphs' pixels into
// it through the surface's lock. There is one face, a bitmap of our own in a cell of 6 x 12 pixels:
// the printable ASCII characters, and the accented Latin letters of Windows-1252 composed from a
// letter and a mark; any other code shows as a box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Gfx.h"
#include "platform/Result.h"

namespace plat::text {

// What a font is asked for, after the old logical-font description. One face at one size answers
// every request; the weight alone changes it (700 and above is bold: every glyph drawn twice, a
// pixel apart).
struct LogFont {
  int32_t height = 12;
  int32_t width = 0;
  int32_t weight = 400;
  uint8_t charSet = 1;
  std::string faceName;
};

class Font {
 public:
  static constexpr int32_t kCellWidth = 6;
  static constexpr int32_t kCellHeight = 12;

  explicit Font(const LogFont& description);

  // The glyph's rows from the top of the cell; bit 4 of a row is its leftmost column.
  const uint8_t* glyph(uint8_t code) const;
  bool isBold() const { return bold_; }
  // The size of the cells of `length` characters.
  int32_t textWidth(size_t length) const;

 private:
  bool bold_;
};

// A drawing context on a surface. Text is drawn transparently (only the glyphs' own pixels), in the
// text colour, white until it is set.
class DeviceContext {
 public:
  explicit DeviceContext(gfx::Surface* surface) : surface_(surface) {}

  // Both return what was set before.
  const Font* selectFont(const Font* font);
  uint32_t setTextColour(uint32_t colourRef);  // 0x00BBGGRR, as the old system gave colours

  // The text's cells from (x, y), the top-left corner of the first, in the surface's pixels; what
  // lies outside the surface is cut off. Fails as the surface's lock fails; without a font it
  // draws nothing.
  Result textOut(int32_t x, int32_t y, const char* text, size_t length);

 private:
  gfx::Surface* surface_;
  const Font* font_ = nullptr;
  uint32_t colourRef_ = 0x00FFFFFF;
};

// A context on the surface; fails while the surface is lost.
Result getDC(gfx::Surface* surface, std::unique_ptr<DeviceContext>* out);

}  // namespace plat::text
