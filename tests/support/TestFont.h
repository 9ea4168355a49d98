// A font for tests on one generated glyph texture of 256 skins (first code 0): the glyph of code c
// is an opaque white rectangle of glyphWidth(c) x glyphHeight(c) texels at the top-left of cell
// (c % 16, c / 16) of a 256 x 256 image whose other texels are white with zero alpha. The accent
// glyphs are small marks, the cedilla the tallest glyph; the line is 15 texels high.
#pragma once

#include <memory>
#include <string>

class FontQuad;
class Texture;

int glyphWidth(int code);
int glyphHeight(int code);

struct TestFont {
  // Needs a running engine; the texture is written as `fileName` in the working directory.
  explicit TestFont(const std::string& fileName = "glyphs.tga", int spacing = 1);
  ~TestFont();

  std::unique_ptr<Texture> texture;
  std::unique_ptr<FontQuad> font;
};
