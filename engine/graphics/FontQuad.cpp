/*
 * Turns byte strings into textured quads. Glyph textures must be added first, because the composed
 * letters copy their quads and spacing from the glyph table. Printing measures the text, shifts
 * the start by the flags, then draws a cached strip, splits a text too wide for one, or goes glyph
 * by glyph. Accents are drawn separately at each print, even when the text comes from the cache.
 * The shadowed and positioned variants all end in the same print.
 */
#include "engine/graphics/FontQuad.h"

#include <algorithm>

#include "engine/core/Config.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/core/SavedOptions.h"
#include "engine/graphics/FontQuadCacheEntry.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/Quad.h"
#include "engine/graphics/Renderable.h"
#include "engine/graphics/Texture.h"

KIV_REGISTER_CLASS(FontQuad, KivBase, Plain, nullptr);

using plat::math::Vec3;

namespace {

// The accents are looked up under these codes in charData, so the textures must supply all of them
// before setupCompositeChars runs.
constexpr uint8_t kGrave = 96, kAcute = 180, kCircumflex = 136, kTilde = 152, kDiaeresis = 168, kRing = 176,
                  kCedilla = 184;
// The small i's accents sit on a dotless letter.
constexpr uint8_t kDotlessI = 127;

// One recipe for a composed letter. There is no dx, since the table's accents are all centred; dy
// is a fixed height or AUTO.
struct Composite {
  uint8_t code, base, accent;
  int32_t dy;
};

// In ascending order of the composed code; the cedillas hang at the letter's top.
constexpr Composite kComposites[] = {
    {159, 'Y', kDiaeresis, FontQuad::AUTO},
    {192, 'A', kGrave, FontQuad::AUTO},
    {193, 'A', kAcute, FontQuad::AUTO},
    {194, 'A', kCircumflex, FontQuad::AUTO},
    {195, 'A', kTilde, FontQuad::AUTO},
    {196, 'A', kDiaeresis, FontQuad::AUTO},
    {197, 'A', kRing, FontQuad::AUTO},
    {199, 'C', kCedilla, 0},
    {200, 'E', kGrave, FontQuad::AUTO},
    {201, 'E', kAcute, FontQuad::AUTO},
    {202, 'E', kCircumflex, FontQuad::AUTO},
    {203, 'E', kDiaeresis, FontQuad::AUTO},
    {204, 'I', kGrave, FontQuad::AUTO},
    {205, 'I', kAcute, FontQuad::AUTO},
    {206, 'I', kCircumflex, FontQuad::AUTO},
    {207, 'I', kDiaeresis, FontQuad::AUTO},
    {209, 'N', kTilde, FontQuad::AUTO},
    {210, 'O', kGrave, FontQuad::AUTO},
    {211, 'O', kAcute, FontQuad::AUTO},
    {212, 'O', kCircumflex, FontQuad::AUTO},
    {213, 'O', kTilde, FontQuad::AUTO},
    {214, 'O', kDiaeresis, FontQuad::AUTO},
    {217, 'U', kGrave, FontQuad::AUTO},
    {218, 'U', kAcute, FontQuad::AUTO},
    {219, 'U', kCircumflex, FontQuad::AUTO},
    {220, 'U', kDiaeresis, FontQuad::AUTO},
    {221, 'Y', kAcute, FontQuad::AUTO},
    {224, 'a', kGrave, FontQuad::AUTO},
    {225, 'a', kAcute, FontQuad::AUTO},
    {226, 'a', kCircumflex, FontQuad::AUTO},
    {227, 'a', kTilde, FontQuad::AUTO},
    {228, 'a', kDiaeresis, FontQuad::AUTO},
    {229, 'a', kRing, FontQuad::AUTO},
    {231, 'c', kCedilla, 0},
    {232, 'e', kGrave, FontQuad::AUTO},
    {233, 'e', kAcute, FontQuad::AUTO},
    {234, 'e', kCircumflex, FontQuad::AUTO},
    {235, 'e', kDiaeresis, FontQuad::AUTO},
    {236, kDotlessI, kGrave, FontQuad::AUTO},
    {237, kDotlessI, kAcute, FontQuad::AUTO},
    {238, kDotlessI, kCircumflex, FontQuad::AUTO},
    {239, kDotlessI, kDiaeresis, FontQuad::AUTO},
    {241, 'n', kTilde, FontQuad::AUTO},
    {242, 'o', kGrave, FontQuad::AUTO},
    {243, 'o', kAcute, FontQuad::AUTO},
    {244, 'o', kCircumflex, FontQuad::AUTO},
    {245, 'o', kTilde, FontQuad::AUTO},
    {246, 'o', kDiaeresis, FontQuad::AUTO},
    {249, 'u', kGrave, FontQuad::AUTO},
    {250, 'u', kAcute, FontQuad::AUTO},
    {251, 'u', kCircumflex, FontQuad::AUTO},
    {252, 'u', kDiaeresis, FontQuad::AUTO},
    {253, 'y', kAcute, FontQuad::AUTO},
    {255, 'y', kDiaeresis, FontQuad::AUTO},
};

// A renderable that draws at the parent's place and in its colour, never culled.
void placeUnder(Renderable& r, const Renderable& parent, float x, float y) {
  // postXform carries the parent's place, so x and y count from the parent's origin. updateXform
  // comes last because it works from the fields set before it.
  r.bSkipVisibility = true;
  r.postXform = parent.world;
  r.colour = parent.colour;
  r.position = {x, y, 0.0f};
  r.updateXform();
}

}  // namespace

FontQuad::FontQuad() {
  // The member's own initial value is passed as the default, so it stays 2 when the configuration
  // has no entry.
  cacheTTLframes = Config::readInt(classRecord.name, "cacheTTLframes", cacheTTLframes);
}

FontQuad::~FontQuad() {
  Logger::logFrom("FontQuad::~FontQuad", "Cache usage: %d textures (%d entries).", cacheTextures.getCount(),
                  cacheEntries.getCount());
  if (!kiv->bNotDebug)
    for (KivBase* e = cacheEntries.firstChild(); e != nullptr; e = e->nextSibling())
      Logger::logFrom("FontQuad::~FontQuad", "Contents: %s",
                      static_cast<FontQuadCacheEntry*>(e)->text.c_str());
  // Entries go before textures, since each entry was built on one of them.
  cacheEntries.deleteChildren();
  cacheTextures.deleteChildren();
}

void FontQuad::addTexture(Texture* texture, int32_t firstCode) {
  // The first texture added also decides the pixel format of the cache textures.
  if (firstTexture == nullptr) firstTexture = texture;
  for (int32_t i = 0; i < texture->getSkinCount(); ++i) {
    const int32_t code = firstCode + i;
    // A space keeps a null quad and a spacing of 0, so it advances by exactly spaceWidth, without
    // defaultSpacing.
    if (code == 32 || code < 0 || code >= 256) continue;
    auto* glyph = dynamic_cast<Quad*>(texture->getSkin(i));
    KIV_ASSERT_AS(glyph != nullptr, "glyph is a Quad");
    glyph->setAnchor(7);
    charData[code].pBaseQuad = glyph;
    charData[code].spacing = defaultSpacing;
  }
  lineHeight = 0;
  // Taken over the whole table, so a later texture can raise it: glyphs of 12 and then 15 rows
  // give 15. Add all textures before the first cached print, because strips are cut at the height
  // known then.
  for (int32_t code = 0; code < 256; ++code)
    lineHeight = std::max(lineHeight, getCharSize(static_cast<uint8_t>(code)).height);
  // The first of these that has a glyph decides; with none of them, capHeight keeps its value.
  for (uint8_t code : {'A', 'a', '0'}) {
    if (charData[code].pBaseQuad != nullptr) {
      capHeight = getCharSize(code).height;
      break;
    }
  }
}

TextSize FontQuad::getCharSize(uint8_t code) const {
  const Quad* glyph = charData[code].pBaseQuad;
  // The height of 0 keeps missing glyphs out of lineHeight and of measured heights.
  if (glyph == nullptr) return {spaceWidth, 0};
  return {static_cast<int32_t>(glyph->width), static_cast<int32_t>(glyph->height)};
}

TextSize FontQuad::measure(std::string_view text, bool withLastSpacing) const {
  TextSize size;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto code = static_cast<uint8_t>(text[i]);
    const TextSize c = getCharSize(code);
    size.width += c.width;
    // Two glyphs 5 and 6 wide with spacing 1 measure 12 without the last spacing and 13 with it.
    // The first suits alignment, the second finds where a following text begins.
    if (withLastSpacing || i + 1 < text.size()) size.width += charData[code].spacing;
    size.height = std::max(size.height, c.height);
  }
  return size;
}

void FontQuad::setCompositeChar(uint8_t c, uint8_t base, uint8_t accent, int32_t dx, int32_t dy) {
  FontCharData& d = charData[c];
  // Quad and spacing are copied, so a base glyph replaced later does not reach the composed letter
  // until this is called again.
  d.pBaseQuad = charData[base].pBaseQuad;
  d.spacing = charData[base].spacing;
  d.pAccentQuad = charData[accent].pBaseQuad;
  KIV_ASSERT_AS(d.pAccentQuad != nullptr, "charData[c].pAccentQuad!=NULL");
  const TextSize baseSize = getCharSize(base), accentSize = getCharSize(accent);
  // Centres the accent over the letter: widths 7 and 4 give 2, while an accent wider than its
  // letter, 8 over 5, gives -1.
  if (dx == AUTO) dx = static_cast<int32_t>((baseSize.width + 1 - accentSize.width) * 0.5);
  if (dy == AUTO) {
    // The dotless i has code 127, outside a to z, and has to be named to count as a small letter.
    const bool lower = (base >= 'a' && base <= 'z') || base == kDotlessI;
    // An accent 5 high with a drop of 2 gives 4: its top lies 4 pixels above the letter's top, as
    // y points up.
    dy = static_cast<int32_t>(accentSize.height - (lower ? accentDropLower : accentDropUpper) + 1);
  }
  d.accentX = dx;
  d.accentY = dy;
}

void FontQuad::setupCompositeChars() {
  for (const Composite& c : kComposites) setCompositeChar(c.code, c.base, c.accent, AUTO, c.dy);
}

// A text needs at least four bytes, and the font a texture whose format the cache can copy. The
// tallest line that passes is 255, since a strip has one row more.
bool FontQuad::usesCache(uint32_t flags, std::string_view text) const {
  // No strip fits a line as tall as the cache texture: such a font draws glyph by glyph.
  return bCacheEnabled && kiv->pKivGraphics->bEnableFontCache && (flags & NO_CACHE) == 0 && text.size() > 3 &&
         firstTexture != nullptr && lineHeight + 1 <= CACHE_TEXTURE_SIZE;
}

void FontQuad::print(Renderable* parent, uint32_t flags, std::string_view text) {
  // The last glyph's spacing is left out, so right-aligned text ends flush at the start point.
  const int32_t width = measure(text, false).width;
  int32_t x = 0, y = 0;
  if (flags & CENTRED) x -= width / 2;
  if (flags & RIGHT_ALIGNED) x -= width;
  // With y up, these flags raise the top of the first glyph, and they add up when combined; MIDDLE
  // with a lineHeight of 15 adds 7.
  if (flags & MIDDLE) y += lineHeight / 2;
  if (flags & BOTTOM) y += lineHeight;
  if (flags & CAP_HEIGHT) y += capHeight;

  Renderable at;
  placeUnder(at, *parent, static_cast<float>(x), static_cast<float>(y));
  if (usesCache(flags, text)) {
    if (width < CACHE_TEXTURE_SIZE) {
      drawAccents(at, text);
      getCacheEntry(text)->render(&at);
    } else {
      // Each half goes through print again, so 600 pixels become halves of about 300 and then
      // quarters of about 150 that fit. A piece of three bytes or fewer is drawn glyph by glyph,
      // which ends the recursion. The flags are 0 because x and y already hold the alignment.
      const std::string_view first = text.substr(0, text.size() / 2);
      print(&at, 0, first);
      // The first half is measured with its last spacing, so the second starts where it would in
      // the unsplit text.
      at.setPosition(static_cast<float>(x + measure(first, true).width), static_cast<float>(y), 0.0f);
      print(&at, 0, text.substr(first.size()));
    }
    return;
  }
  // Has to come before the loop: the accents take their origin from this renderable, which the
  // loop moves from glyph to glyph.
  drawAccents(at, text);
  int32_t runX = x;
  for (char ch : text) {
    const auto code = static_cast<uint8_t>(ch);
    if (Quad* glyph = charData[code].pBaseQuad) {
      const Vec3 position{static_cast<float>(runX), static_cast<float>(y), 0.0f};
      at.set(glyph, &position, nullptr, nullptr);
      at.render();
    }
    // A code without a glyph draws nothing but still advances.
    runX += getCharSize(code).width + charData[code].spacing;
  }
}

void FontQuad::drawAccents(const Renderable& start, std::string_view text) {
  // Most plain texts leave here, before a second renderable is set up.
  if (std::none_of(text.begin(), text.end(),
                   [this](char ch) { return charData[static_cast<uint8_t>(ch)].pAccentQuad != nullptr; }))
    return;
  Renderable accents;
  placeUnder(accents, start, 0.0f, 0.0f);
  int32_t w = 0;
  for (char ch : text) {
    const auto code = static_cast<uint8_t>(ch);
    const FontCharData& d = charData[code];
    if (d.pAccentQuad != nullptr) {
      const Vec3 position{static_cast<float>(w + d.accentX), static_cast<float>(d.accentY), 0.0f};
      accents.set(d.pAccentQuad, &position, nullptr, nullptr);
      accents.render();
    }
    // This advance must match the one in print and measure, or accents drift away from their
    // letters.
    w += getCharSize(code).width + d.spacing;
  }
}

void FontQuad::printAt(float x, float y, float z, uint32_t colour, uint32_t flags, std::string_view text) {
  Renderable at;
  at.colour = colour;
  at.setPosition(x, y, z);
  print(&at, flags, text);
}

void FontQuad::printShadowed(Renderable* parent, uint32_t flags, std::string_view text, float dx, float dy,
                             float dz, uint32_t shadowColour) {
  if (!kiv->pKivGraphics->bBrokenAlphaOp && SavedOptions::detailLevel() >= 1) {
    const Vec3 position = parent->getPosition();
    const uint32_t colour = parent->colour;
    // The caller's renderable is moved and recoloured for the shadow, then put back before the
    // text itself is drawn.
    parent->setPosition(position.x + dx, position.y + dy, position.z + dz);
    parent->colour = shadowColour;
    print(parent, flags, text);
    parent->setPosition(position.x, position.y, position.z);
    parent->colour = colour;
  }
  print(parent, flags, text);
}

void FontQuad::printShadowedAt(float x, float y, float z, uint32_t colour, uint32_t flags,
                               std::string_view text, float dx, float dy, float dz, uint32_t shadowColour) {
  Renderable at;
  at.colour = colour;
  at.setPosition(x, y, z);
  printShadowed(&at, flags, text, dx, dy, dz, shadowColour);
}

FontQuadCacheEntry* FontQuad::getCacheEntry(std::string_view text) {
  // All entries are searched for the text before one is reclaimed, so an expired strip that still
  // holds it is used again without refilling.
  for (KivBase* e = cacheEntries.firstChild(); e != nullptr; e = e->nextSibling()) {
    auto* entry = static_cast<FontQuadCacheEntry*>(e);
    if (entry->text == text) return entry;
  }
  FontQuadCacheEntry* free = nullptr;
  for (KivBase* e = cacheEntries.firstChild(); e != nullptr && free == nullptr; e = e->nextSibling()) {
    auto* entry = static_cast<FontQuadCacheEntry*>(e);
    // With a lifetime of 2, a strip last used in frame 10 is free from frame 13 on; in frame 12 it
    // is still kept.
    if (entry->lastUsedFrame + cacheTTLframes < kiv->frames) free = entry;
  }
  // The cache grows only when no strip has expired.
  if (free == nullptr) free = createCacheTexture();
  free->fillCache(text);
  return free;
}

FontQuadCacheEntry* FontQuad::createCacheTexture() {
  // Needs firstTexture to be set, which usesCache checks before print gets here.
  auto* texture = new Texture(CACHE_TEXTURE_SIZE, CACHE_TEXTURE_SIZE,
                              plat::gfx::formatOf(firstTexture->ddsd.pixelFormat));
  cacheTextures.addLast(texture);
  const int32_t stripHeight = lineHeight + 1;
  // A lineHeight of 20 makes strips of 21 rows: 12 fit, and the last 4 rows stay unused. A strip
  // taller than the texture would give 0 entries and a null result, which usesCache rules out for
  // print.
  const int32_t count = CACHE_TEXTURE_SIZE / stripHeight;
  Logger::logFrom("FontQuad::createCacheTexture", "Creating new cache texture (%d cache entries).", count);
  FontQuadCacheEntry* first = nullptr;
  for (int32_t k = 0; k < count; ++k) {
    auto* entry =
        new FontQuadCacheEntry(this, texture, 0, k * stripHeight, CACHE_TEXTURE_SIZE, (k + 1) * stripHeight);
    cacheEntries.addLast(entry);
    if (first == nullptr) first = entry;
  }
  return first;
}
