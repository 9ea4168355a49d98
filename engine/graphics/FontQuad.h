// The game's bitmap font: every character is a Quad cut from one to three glyph textures, the
// accented letters of Windows-1252 are drawn as a base letter and an accent glyph, and texts of
// more than three characters are copied once into a strip of a cache texture and then drawn as one
// quad per text. Texts are bytes: each is one character code from 0 to 255.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/KivBase.h"

class FontQuadCacheEntry;
class Quad;
class Renderable;
class Texture;

struct FontCharData {
  Quad* pBaseQuad = nullptr;    // the glyph, owned by its texture
  Quad* pAccentQuad = nullptr;  // a composed character's accent, else null
  int32_t spacing = 0;          // pixels added after the glyph
  int32_t accentX = 0;          // the accent's top-left corner from the glyph's, y up
  int32_t accentY = 0;
};

struct TextSize {
  int32_t width = 0;
  int32_t height = 0;
};

class FontQuad : public KivBase {
  KIV_DECLARE_CLASS()

 public:
  // Print flags: where the start point (x, y), the top-left corner of the first glyph, lies.
  static constexpr uint32_t CENTRED = 0x1;        // x -= width / 2
  static constexpr uint32_t RIGHT_ALIGNED = 0x2;  // x -= width
  static constexpr uint32_t MIDDLE = 0x4;         // y += lineHeight / 2
  static constexpr uint32_t BOTTOM = 0x8;         // y += lineHeight
  static constexpr uint32_t NO_CACHE = 0x10000;
  static constexpr uint32_t CAP_HEIGHT = 0x20000;  // y += capHeight
  static constexpr int32_t CACHE_TEXTURE_SIZE = 256;
  // An automatic accent offset in setCompositeChar.
  static constexpr int32_t AUTO = -999;

  // Reads "cacheTTLframes" of the configuration.
  FontQuad();
  ~FontQuad() override;

  // Skin i of the texture becomes the glyph of code firstCode + i; code 32 and codes from 256 up
  // get none (their skins are passed over).
  void addTexture(Texture* texture, int32_t firstCode);
  // The glyph's size in whole pixels; (spaceWidth, 0) for a code without one.
  TextSize getCharSize(uint8_t code) const;
  TextSize measure(std::string_view text, bool withLastSpacing) const;
  void setCompositeChar(uint8_t c, uint8_t base, uint8_t accent, int32_t dx, int32_t dy);
  // The accented letters, from the accent glyphs 96, 136, 152, 168, 176, 180 and 184.
  void setupCompositeChars();

  // Drawn with the parent's world matrix and colour.
  void print(Renderable* parent, uint32_t flags, std::string_view text);
  void printAt(float x, float y, float z, uint32_t colour, uint32_t flags, std::string_view text);
  // First a copy moved by (dx, dy, dz) in the shadow colour, where the device and the detail level
  // allow it; then the text.
  void printShadowed(Renderable* parent, uint32_t flags, std::string_view text, float dx, float dy, float dz,
                     uint32_t shadowColour);
  void printShadowedAt(float x, float y, float z, uint32_t colour, uint32_t flags, std::string_view text,
                       float dx, float dy, float dz, uint32_t shadowColour);

  // The entry that holds the text, filled now when none does.
  FontQuadCacheEntry* getCacheEntry(std::string_view text);
  // A new cache texture cut into strips of lineHeight + 1 rows; its first entry.
  FontQuadCacheEntry* createCacheTexture();

  int32_t spaceWidth = 4;
  int32_t defaultSpacing = 1;
  int32_t lineHeight = 0;
  int32_t capHeight = 0;
  int32_t accentDropUpper = 0;
  int32_t accentDropLower = 0;
  bool bCacheEnabled = true;
  bool bCacheFillWhite = false;
  FontCharData charData[256];
  Texture* firstTexture = nullptr;
  KivBase cacheTextures;
  KivBase cacheEntries;  // in creation order
  int32_t cacheTTLframes = 2;

 private:
  // Whether a text of this width may use the cache.
  bool usesCache(uint32_t flags, std::string_view text) const;
  void drawAccents(const Renderable& start, std::string_view text);
};
