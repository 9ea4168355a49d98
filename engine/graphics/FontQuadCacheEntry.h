// One strip of a font's cache texture holding one text, its glyphs copied pixel for pixel, and the
// quad that draws the text from it. Its content stays until another text claims the strip.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/KivBase.h"
#include "platform/Gfx.h"

class FontQuad;
class Quad;
class Renderable;
class Texture;

class FontQuadCacheEntry : public KivBase {
  KIV_DECLARE_CLASS()

 public:
  // The strip (left, top, right, bottom) of the cache texture.
  FontQuadCacheEntry(FontQuad* font, Texture* texture, int32_t left, int32_t top, int32_t right,
                     int32_t bottom);
  ~FontQuadCacheEntry() override;

  // Clears the strip and copies the text's glyphs into it; a failed copy is fatal.
  void fillCache(std::string_view newText);
  // Drawn with the parent's world matrix and colour; marks the entry used in this frame.
  void render(Renderable* parent);
  using KivBase::render;

  int32_t lastUsedFrame = -1000;
  std::string text;
  FontQuad* pFontQuad;
  Quad* pQuad;

 private:
  plat::gfx::Rect strip;
};
