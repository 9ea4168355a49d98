/*
 * Copies a text's glyphs side by side into one strip of a cache texture, then draws the whole text
 * as a single quad. fillCache has to run before render has a text to show: it narrows the quad's
 * pixel rectangle to the area really used, while strip keeps the full area for the next clearing.
 * The entry owns its quad but not the font or the texture.
 */
#include "engine/graphics/FontQuadCacheEntry.h"

#include <algorithm>

#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/Quad.h"
#include "engine/graphics/Renderable.h"
#include "engine/graphics/Texture.h"

KIV_REGISTER_CLASS(FontQuadCacheEntry, KivBase, Plain, nullptr);

FontQuadCacheEntry::FontQuadCacheEntry(FontQuad* font, Texture* texture, int32_t left, int32_t top,
                                       int32_t right, int32_t bottom)
    : pFontQuad(font), pQuad(new Quad()), strip{left, top, right, bottom} {
  pQuad->setTexture(texture);
  pQuad->setPixelRect(left, top, right, bottom);
}

FontQuadCacheEntry::~FontQuadCacheEntry() {
  delete pQuad;
}

void FontQuadCacheEntry::fillCache(std::string_view newText) {
  Texture* cache = pQuad->getTexture();
  cache->fill(&strip, pFontQuad->bCacheFillWhite);
  text = newText;
  int32_t x = strip.left, bottom = strip.top, lastSpacing = 0;
  for (char ch : text) {
    // A plain char may be signed; without the cast, codes above 127 would index charData with a
    // negative number.
    const auto code = static_cast<uint8_t>(ch);
    const FontCharData& d = pFontQuad->charData[code];
    const TextSize size = pFontQuad->getCharSize(code);
    if (d.pBaseQuad != nullptr) {
      const PixelRect& r = d.pBaseQuad->getRectCoords();
      KIV_CHECK(cache->dxTexture->bltFast(x, strip.top, *d.pBaseQuad->getTexture()->dxTexture,
                                          {r.left, r.top, r.right, r.bottom}),
                "cacheTexture->dxTexture->BltFast(x, top, glyphTexture->dxTexture, &glyphRect, "
                "DDBLTFAST_NOCOLORKEY | DDBLTFAST_WAIT)");
      bottom = std::max(bottom, strip.top + size.height);
    }
    // Kept so that the gap after the last glyph can be taken off again: widths 10 and 12 with
    // spacing 2 move x by 26, and the text ends at 24.
    lastSpacing = d.spacing;
    x += size.width + d.spacing;
  }
  pQuad->setPixelRect(strip.left, strip.top, x - lastSpacing, bottom);
  pQuad->setAnchor(7);
}

void FontQuadCacheEntry::render(Renderable* parent) {
  Renderable at;
  at.bSkipVisibility = true;
  at.postXform = parent->world;
  at.colour = parent->colour;
  at.setSkin(pQuad);
  at.render();
  lastUsedFrame = kiv->frames;
}
