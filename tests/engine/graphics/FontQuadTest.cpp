// The bitmap font: glyphs from textures, accented letters, measuring, printing where the flags say
// (read back from the back buffer), and the cache of rendered texts with its reuse rule.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/Global.h"
#include "engine/core/Kiv.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/FontQuadCacheEntry.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/Quad.h"
#include "engine/graphics/Renderable.h"
#include "engine/graphics/Texture.h"
#include "engine/screen/Context.h"
#include "support/FatalError.h"
#include "support/GraphicsFixture.h"
#include "support/TestFont.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;
const char* const kExactSizes = "[KivGraphics]\r\nbFullScreen=No\r\nbSimulate256x256TextureHW=No\r\n";

class FontQuadTest : public testing::Test {
 protected:
  // The engine member comes first, so kiv exists by the time the font is made and this body runs.
  FontQuadTest() : engine(kExactSizes) { kiv->pKivGraphics->bEnableFontCache = true; }

  // What the drawing leaves on a black back buffer, seen through the default camera.
  Picture draw(const std::function<void()>& drawing) { return drawWith(scene, kBlack, drawing); }

  std::vector<std::string> cachedTexts() const {
    std::vector<std::string> texts;
    // The list is in order of creation, one entry for each strip; a strip not yet used gives an
    // empty text. So the size is the number of strips, and index 16 is the first strip of a second
    // texture.
    for (KivBase* e = font().cacheEntries.firstChild(); e != nullptr; e = e->nextSibling())
      texts.push_back(static_cast<FontQuadCacheEntry*>(e)->text);
    return texts;
  }
  FontQuad& font() const { return *glyphs->font; }

  // Must stay above the other members: they are destroyed before it, and a font's destructor still
  // writes to the log.
  TestEngine engine;
  Context scene;
  std::unique_ptr<TestFont> glyphs = std::make_unique<TestFont>();
};

// A glyph's top-left texel lies at the logical point (x, y): it is drawn, the pixels left of and
// above it are not.
void expectGlyphAt(const Picture& p, int x, int y, uint32_t colour = kWhite) {
  // Picture rows count downwards, so row(y) - 1 is the row above. The caller must leave those
  // neighbours black, as the spacing between glyphs does.
  EXPECT_PIXEL(p, column(x), row(y), colour);
  EXPECT_PIXEL(p, column(x) - 1, row(y), kBlack);
  EXPECT_PIXEL(p, column(x), row(y) - 1, kBlack);
}

}  // namespace

TEST_F(FontQuadTest, TexturesGiveGlyphsFromTheirFirstCodePassingOverTheSpace) {
  auto strip = loadTexture("strip.tga", 64, 32, [](int, int) { return kWhite; },
                           {{0, 0, 5, 9}, {8, 0, 6, 10}, {16, 0, 7, 20}, {24, 0, 4, 8}});
  FontQuad f;
  f.defaultSpacing = 2;
  f.addTexture(strip.get(), 31);
  EXPECT_EQ(f.firstTexture, strip.get());
  EXPECT_EQ(f.charData[31].pBaseQuad, strip->getSkin(0));
  EXPECT_EQ(f.charData[32].pBaseQuad, nullptr);  // skin 1 is passed over
  EXPECT_EQ(f.charData[33].pBaseQuad, strip->getSkin(2));
  EXPECT_EQ(f.charData[34].pBaseQuad, strip->getSkin(3));
  EXPECT_EQ(f.charData[33].spacing, 2);
  EXPECT_EQ(f.charData[32].spacing, 0);
  // The tallest glyph taken so far sets the line height: 9, 20 and 8 here.
  EXPECT_EQ(f.lineHeight, 20);
  EXPECT_EQ(f.capHeight, 0);  // no 'A', 'a' or '0' yet
  // The origin is relative to the quad's centre: a 5 by 9 glyph gets -5 / 2 and 9 / 2.
  const Quad* glyph = f.charData[31].pBaseQuad;
  EXPECT_FLOAT_EQ(glyph->origin.x, -2.5f);  // anchored top-left
  EXPECT_FLOAT_EQ(glyph->origin.y, 4.5f);

  auto digits =
      loadTexture("digits.tga", 64, 32, [](int, int) { return kWhite; }, {{0, 0, 5, 11}, {8, 0, 6, 30}});
  f.addTexture(digits.get(), '0');
  EXPECT_EQ(f.capHeight, 11);  // from '0', since there is no letter
  EXPECT_EQ(f.lineHeight, 30);
  EXPECT_EQ(f.firstTexture, strip.get());

  auto high = loadTexture("high.tga", 64, 32, [](int, int) { return kWhite; },
                          {{0, 0, 5, 9}, {8, 0, 6, 9}, {16, 0, 7, 9}, {24, 0, 4, 9}});
  f.addTexture(high.get(), 254);
  EXPECT_EQ(f.charData[254].pBaseQuad, high->getSkin(0));
  EXPECT_EQ(f.charData[255].pBaseQuad, high->getSkin(1));  // the codes from 256 on get nothing

  EXPECT_EQ(font().capHeight, glyphHeight('A'));
  EXPECT_EQ(font().lineHeight, 15);
}

TEST_F(FontQuadTest, WidthsAreTheGlyphsWidthsAndSpacingsAccentsAddNothing) {
  // Every glyph is followed by its spacing, the space by none. With A 8 wide and B 3, "AB"
  // measures 8 + 1 + 3 = 12, or 13 with the last spacing.
  const int s = 1, space = font().spaceWidth;
  font().accentDropLower = 2;
  font().accentDropUpper = 1;
  font().setupCompositeChars();
  struct Case {
    std::string text;
    int width, widthWithLastSpacing, height;
  };
  const int a = glyphWidth('A'), b = glyphWidth('B'), e = glyphWidth('e'), i = glyphWidth(127);
  const Case cases[] = {
      {"", 0, 0, 0},
      {"AB", a + s + b, a + s + b + s, 12},
      {"A B", a + s + space + b, a + s + space + b + s, 12},
      {" ", space, space, 0},
      {"\xe9", e, e + s, 12},                      // e acute
      {"\xe9\xef", e + s + i, e + s + i + s, 12},  // the small i's accent sits on code 127
      {"A\xb8", a + s + glyphWidth(184), a + s + glyphWidth(184) + s, 15},  // the cedilla glyph itself
  };
  for (const Case& c : cases) {
    TextSize without = font().measure(c.text, false), with = font().measure(c.text, true);
    EXPECT_EQ(without.width, c.width) << c.text;
    EXPECT_EQ(with.width, c.widthWithLastSpacing) << c.text;
    EXPECT_EQ(without.height, c.height) << c.text;
  }
  TextSize accented = font().getCharSize(0xE9);
  EXPECT_EQ(accented.width, e);
  EXPECT_EQ(font().getCharSize(' ').width, space);
  EXPECT_EQ(font().getCharSize(' ').height, 0);
}

TEST_F(FontQuadTest, AccentedLettersTakeTheBaseGlyphAndPlaceTheAccentAboveIt) {
  FontQuad& f = font();
  f.accentDropUpper = 1;
  f.accentDropLower = 2;
  // Set before setupCompositeChars, which copies the base glyph's spacing into the composed
  // letters.
  f.charData[127].spacing = 3;
  f.setupCompositeChars();
  struct Case {
    uint8_t code, base, accent;
    int dx, dy;
  };
  auto centred = [](int base, int accent) {
    // The letter's width plus 1 less the accent's, halved and cut towards zero: a letter of 8
    // under an accent of 5 would give 2.
    return static_cast<int>((glyphWidth(base) + 1 - glyphWidth(accent)) * 0.5);
  };
  // accentY counts upwards from the letter's top: the accent's height less the drop plus 1. The
  // acute is 3 high, so e acute gets 3 - 2 + 1 = 2 and E acute 3 - 1 + 1 = 3. A bigger drop brings
  // the accent closer to the letter.
  const Case cases[] = {
      {0xE9, 'e', 180, centred('e', 180), glyphHeight(180) - 2 + 1},  // small letters drop by the lower drop
      {0xC9, 'E', 180, centred('E', 180), glyphHeight(180) - 1 + 1},
      {0x9F, 'Y', 168, centred('Y', 168), glyphHeight(168) - 1 + 1},
      {0xEF, 127, 168, centred(127, 168), glyphHeight(168) - 2 + 1},
      {0xE7, 'c', 184, centred('c', 184), 0},  // the cedillas hang from the letter's top
      {0xC7, 'C', 184, centred('C', 184), 0},
      {0xE5, 'a', 176, centred('a', 176), glyphHeight(176) - 2 + 1},
      {0xD1, 'N', 152, centred('N', 152), glyphHeight(152) - 1 + 1},
  };
  for (const Case& c : cases) {
    const FontCharData& d = f.charData[c.code];
    EXPECT_EQ(d.pBaseQuad, f.charData[c.base].pBaseQuad) << int(c.code);
    EXPECT_EQ(d.pAccentQuad, f.charData[c.accent].pBaseQuad) << int(c.code);
    EXPECT_EQ(d.spacing, f.charData[c.base].spacing) << int(c.code);
    EXPECT_EQ(d.accentX, c.dx) << int(c.code);
    EXPECT_EQ(d.accentY, c.dy) << int(c.code);
  }
  EXPECT_EQ(f.charData[0xEC].spacing, 3);            // the small i takes code 127's spacing, not 'i''s
  EXPECT_EQ(f.charData[0xC6].pAccentQuad, nullptr);  // not a composed letter

  // A composed letter with no accent glyph stops the setup, and the fatal message quotes the
  // failed condition.
  f.charData[136].pBaseQuad = nullptr;  // no circumflex
  EXPECT_NE(fatalMessage([&] { f.setupCompositeChars(); }).find("charData[c].pAccentQuad!=NULL"),
            std::string::npos);
}

TEST_F(FontQuadTest, TheFlagsPlaceTheFirstGlyphsTopLeftCorner) {
  // 8 + 1 + 3 = 12, without the spacing after B: centring moves the text left by 6, right
  // alignment by 12.
  const int width = glyphWidth('A') + 1 + glyphWidth('B');
  struct Case {
    uint32_t flags;
    int dx, dy;
  };
  // y grows upwards, so a positive dy raises the text. MIDDLE and BOTTOM go by the line height, 15
  // / 2 = 7 and 15; CAP_HEIGHT goes by the 12 rows of a capital.
  const Case cases[] = {
      {0, 0, 0},
      {FontQuad::CENTRED, -(width / 2), 0},
      {FontQuad::RIGHT_ALIGNED, -width, 0},
      {FontQuad::MIDDLE, 0, 15 / 2},
      {FontQuad::BOTTOM, 0, 15},
      {FontQuad::CAP_HEIGHT, 0, 12},
      {FontQuad::CENTRED | FontQuad::BOTTOM, -(width / 2), 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    Picture p = draw([&] { font().printAt(-100, 50, 0, kWhite, c.flags, "AB"); });
    const int x = -100 + c.dx, y = 50 + c.dy;
    expectGlyphAt(p, x, y);
    // A has 12 rows, y down to y - 11, and the row at y - 12 checked below is already background.
    EXPECT_PIXEL(p, column(x + glyphWidth('A') - 1), row(y - 11), kWhite);  // A's bottom-right texel
    EXPECT_PIXEL(p, column(x + glyphWidth('A')), row(y), kBlack);           // the spacing
    expectGlyphAt(p, x + glyphWidth('A') + 1, y);
    EXPECT_PIXEL(p, column(x), row(y - 12), kBlack);
  }
  Picture red = draw([&] { font().printAt(20, -30, 0, 0xFFFF0000, 0, "A"); });
  expectGlyphAt(red, 20, -30, 0xFFFF0000);
}

TEST_F(FontQuadTest, AccentsLandAtTheirOffsetFromTheBaseLetter) {
  font().accentDropLower = 2;
  // With an accent 3 high, a drop of 4 gives 3 - 4 + 1 = 0: the accent's top row falls on the
  // capital's own.
  font().accentDropUpper = 4;
  font().setupCompositeChars();
  // The first pass draws through the cache, the second straight from the glyphs; the accents must
  // land alike in both.
  for (uint32_t flags : {0u, FontQuad::NO_CACHE | FontQuad::CENTRED}) {
    SCOPED_TRACE(flags);
    const std::string text = "AB\xe9\xc9";  // A, B, e acute, E acute: four characters, cached
    const int x = -50 - (flags & FontQuad::CENTRED ? font().measure(text, false).width / 2 : 0), y = 0;
    Picture p = draw([&] { font().printAt(-50, 0, 0, kWhite, flags, text); });
    // The e starts 8 + 1 + 3 + 1 = 13 to the right of the text's start.
    const int e = x + glyphWidth('A') + 1 + glyphWidth('B') + 1;
    const int capitalE = e + glyphWidth('e') + 1;
    expectGlyphAt(p, e, y);
    const FontCharData& small = font().charData[0xE9];
    const FontCharData& capital = font().charData[0xC9];
    ASSERT_EQ(small.accentY, 2);  // two rows above the small e's top
    ASSERT_EQ(capital.accentY, 0);
    expectGlyphAt(p, e + small.accentX, y + small.accentY);
    EXPECT_PIXEL(p, column(e + small.accentX + glyphWidth(180)), row(y + small.accentY), kBlack);
    EXPECT_PIXEL(p, column(capitalE + capital.accentX), row(y) - 1, kBlack);  // overlaid on the capital
    EXPECT_PIXEL(p, column(capitalE + capital.accentX), row(y), kWhite);
  }
  EXPECT_EQ(cachedTexts().front(), "AB\xe9\xc9");
}

TEST_F(FontQuadTest, ACachedTextDrawsTheSamePixelsAsItsGlyphs) {
  font().setupCompositeChars();
  const std::string text = "Ready? \xc7\xe0 y est!";
  // Drawn first, so the check after it can show that NO_CACHE leaves the cache empty. The tint
  // matters: a strip tinted when filled and again when drawn would give green 192 * 192 / 255,
  // about 145, in place of 192.
  Picture direct = draw([&] { font().printAt(-120, 40, 0, 0xFFFFC080, FontQuad::NO_CACHE, text); });
  EXPECT_TRUE(cachedTexts().empty());
  Picture cached = draw([&] { font().printAt(-120, 40, 0, 0xFFFFC080, 0, text); });
  EXPECT_EQ(cachedTexts().size(), 16u);  // 256 / (15 + 1) strips
  EXPECT_EQ(cachedTexts().front(), text);
  // drawn shows that there was something to compare; two black pictures would not differ either.
  int differing = 0, drawn = 0;
  for (size_t i = 0; i < direct.pixels.size(); ++i) {
    if (!sameColour(direct.pixels[i], cached.pixels[i])) ++differing;
    if (direct.pixels[i] != kBlack) ++drawn;
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(drawn, 200);
}

TEST_F(FontQuadTest, OnlyTextsOfFourCharactersOrMoreUseTheCacheAndEachHoldsOneEntry) {
  Renderable at;
  font().print(&at, 0, "ABC");
  font().print(&at, FontQuad::NO_CACHE, "ABCD");
  EXPECT_TRUE(cachedTexts().empty());
  // The second print finds the entry of the first, so ABCD takes one strip and WXYZ the next.
  font().print(&at, 0, "ABCD");
  font().print(&at, 0, "ABCD");
  font().print(&at, 0, "WXYZ");
  ASSERT_EQ(font().cacheTextures.getCount(), 1);
  EXPECT_EQ(font().cacheEntries.getCount(), 16);  // with a line of 15, a texture holds 16 strips
  std::vector<std::string> texts = cachedTexts();
  EXPECT_EQ(texts[0], "ABCD");
  EXPECT_EQ(texts[1], "WXYZ");
  EXPECT_EQ(texts[2], "");
  FontQuadCacheEntry* entry = font().getCacheEntry("ABCD");
  EXPECT_EQ(entry, font().cacheEntries.firstChild());
  EXPECT_EQ(entry->pQuad->getTexture(), font().cacheTextures.firstChild());
  EXPECT_EQ(entry->lastUsedFrame, kiv->frames);
  // The quad is cut to the text, so it covers neither the last spacing nor the strip's rows below
  // 12.
  EXPECT_FLOAT_EQ(entry->pQuad->width, static_cast<float>(font().measure("ABCD", false).width));
  EXPECT_FLOAT_EQ(entry->pQuad->height, 12.0f);

  // Either switch, the graphics' or the font's own, turns caching off by itself: each is off in
  // one of the two prints.
  kiv->pKivGraphics->bEnableFontCache = false;
  font().print(&at, 0, "LMNO");
  font().bCacheEnabled = false;
  kiv->pKivGraphics->bEnableFontCache = true;
  font().print(&at, 0, "LMNO");
  EXPECT_EQ(cachedTexts()[2], "");
}

TEST_F(FontQuadTest, AnEntryUnusedForMoreThanItsFramesIsTakenByTheNextNewText) {
  Renderable at;
  kiv->frames = 100;
  std::vector<std::string> texts;
  for (char c = 'A'; c < 'A' + 16; ++c) {
    texts.push_back(std::string(4, c));
    font().print(&at, 0, texts.back());  // every strip used in frame 100
  }
  EXPECT_EQ(font().cacheTextures.getCount(), 1);
  // 100 + 2 is not less than 102, so the strips of frame 100 are still kept.
  kiv->frames = 102;
  font().print(&at, 0, "QQQQ");
  EXPECT_EQ(font().cacheTextures.getCount(), 2);  // none is free yet: a new texture
  EXPECT_EQ(cachedTexts()[16], "QQQQ");
  kiv->frames = 103;
  font().print(&at, 0, "RRRR");  // 100 + 2 < 103: the first strip in order is free
  EXPECT_EQ(font().cacheTextures.getCount(), 2);
  EXPECT_EQ(cachedTexts()[0], "RRRR");
  EXPECT_EQ(cachedTexts()[1], "BBBB");
  EXPECT_EQ(cachedTexts()[17], "");  // the new texture's spare strips wait for texts
  font().print(&at, 0, "BBBB");      // found, and used again in this frame
  // RRRR and BBBB now carry frame 103, so the search passes strips 0 and 1 and takes the one of
  // CCCC, last used in frame 100.
  font().print(&at, 0, "SSSS");
  EXPECT_EQ(cachedTexts()[1], "BBBB");
  EXPECT_EQ(cachedTexts()[2], "SSSS");  // the first free strip in order, before the spare ones
  EXPECT_EQ(cachedTexts()[17], "");
}

TEST_F(FontQuadTest, TheFramesAnEntryIsKeptComeFromTheConfiguration) {
  // The fixture's configuration has no [FontQuad] section, so the default of 2 was put into the
  // file by the run itself.
  EXPECT_NE(engine.readFile("VQ4Yorn.cfg").find("[FontQuad]\r\ncacheTTLframes=2"), std::string::npos);
  // Must be in place before the next font is made, which reads the value in its constructor.
  std::ofstream(engine.folder() + "/VQ4Yorn.cfg", std::ios::binary) << "[FontQuad]\r\ncacheTTLframes=7\r\n";
  FontQuad configured;
  EXPECT_EQ(configured.cacheTTLframes, 7);
}

TEST_F(FontQuadTest, ATextTooWideForAStripIsCachedInHalves) {
  const std::string first(20, 'A'), second(20, 'B');  // 20 x (8 + 1) wide, then 20 x (3 + 1)
  // Together 180 + 79 = 259 pixels, more than the 256 of a strip, while each half fits by itself.
  ASSERT_GE(font().measure(first + second, false).width, 256);
  Picture p = draw([&] { font().printAt(-300, 100, 0, kWhite, 0, first + second); });
  std::vector<std::string> texts = cachedTexts();
  EXPECT_EQ(std::set<std::string>(texts.begin(), texts.begin() + 2), (std::set<std::string>{first, second}));
  // The second half starts at -300 + 180 = -120, after the last spacing of the first.
  const int b = -300 + font().measure(first, true).width;
  expectGlyphAt(p, -300, 100);
  expectGlyphAt(p, b, 100);
  expectGlyphAt(p, b + font().measure(second, true).width - glyphWidth('B') - 1, 100);
}

TEST_F(FontQuadTest, AFontWhoseLineIsTallerThanACacheTextureDrawsUncached) {
  // 300 rows do not fit the 256 of a cache texture. Four letters are enough for the cache
  // otherwise, so the height alone keeps this text out.
  auto tall = loadTexture("tall.tga", 16, 512, [](int, int) { return kWhite; }, {{0, 0, 8, 300}});
  FontQuad f;
  f.addTexture(tall.get(), 'A');
  ASSERT_EQ(f.lineHeight, 300);
  Picture p = draw([&] { f.printAt(-200, 280, 0, kWhite, 0, "AAAA"); });
  EXPECT_EQ(f.cacheTextures.getCount(), 0);
  for (int i = 0; i < 4; ++i) expectGlyphAt(p, -200 + 9 * i, 280);
  EXPECT_PIXEL(p, column(-200), row(280 - 299), kWhite);
}

TEST_F(FontQuadTest, AShadowIsDrawnUnderTheTextWhenTheDetailAndTheDeviceAllowIt) {
  const uint32_t blue = 0xFF0000FF;
  struct Case {
    int detail;
    bool brokenAlphaOp;
    bool shadow;
  };
  for (const Case& c : {Case{1, false, true}, Case{0, false, false}, Case{1, true, false}}) {
    SCOPED_TRACE(c.detail);
    // Either condition alone removes the shadow; the text itself is drawn in all three cases.
    global->detailLevel = c.detail;
    kiv->pKivGraphics->bBrokenAlphaOp = c.brokenAlphaOp;
    Renderable parent;
    parent.setPosition(10, 20, 0);
    Picture p = draw([&] { font().printShadowed(&parent, 0, "AB", 2, -4, 0, blue); });
    expectGlyphAt(p, 10, 20);
    // The shadow's A covers rows 16 down to 5 from x = 12, so row 5 shows it clear of the text,
    // whose last row is 9. At x = 10, row 8 lies below the text and left of the shadow.
    EXPECT_PIXEL(p, column(10 + 2), row(20 - 4 - 11), c.shadow ? blue : kBlack);  // the shadow's last row
    EXPECT_PIXEL(p, column(10), row(20 - 12), kBlack);
    // The shadow is offset from the same parent, whose position and colour must afterwards be as
    // they were.
    EXPECT_FLOAT_EQ(parent.getPosition().y, 20.0f);
    EXPECT_EQ(parent.colour, kWhite);
  }
  // The last case left the alpha flag set, which would suppress this shadow too.
  global->detailLevel = 1;
  kiv->pKivGraphics->bBrokenAlphaOp = false;
  Picture at = draw([&] { font().printShadowedAt(-10, -20, 0, 0xFF00FF00, 0, "A", 0, -4, 0, blue); });
  expectGlyphAt(at, -10, -20, 0xFF00FF00);
  EXPECT_PIXEL(at, column(-10), row(-20 - 15), blue);
}

TEST(FontQuad, TheEndOfAFontReportsItsCacheAndInDebugModeWhatItHeld) {
  // The debug code in the configuration turns on debug mode, in which the destructor also lists
  // the texts held.
  TestEngine engine(Kiv::format("[Kiv]\r\ndebugCode=%d\r\n%s", Kiv::debugAccessCode(), kExactSizes));
  kiv->pKivGraphics->bEnableFontCache = true;
  auto glyphs = std::make_unique<TestFont>();
  Renderable at;
  glyphs->font->print(&at, 0, "ABCD");
  glyphs->font->print(&at, 0, "Ready");
  // The report is written by the destructor, so the font must go before the log is read and while
  // the engine still runs.
  glyphs.reset();
  const std::string log = engine.readFile("VQ4Yorn.log");
  EXPECT_NE(log.find("FontQuad::createCacheTexture(): Creating new cache texture (16 cache entries)."),
            std::string::npos);
  const size_t usage = log.find("FontQuad::~FontQuad(): Cache usage: 1 textures (16 entries).");
  ASSERT_NE(usage, std::string::npos);
  EXPECT_LT(usage, log.find("FontQuad::~FontQuad(): Contents: ABCD\r\n"));
  EXPECT_LT(log.find("Contents: ABCD"), log.find("FontQuad::~FontQuad(): Contents: Ready\r\n"));
}
