/*
 * Checks how image files become textures: the sizes and formats chosen, the skins cut from them,
 * and the halving or tiling of images too large for the hardware. Most tests write a small image,
 * and sometimes a skin description beside it, then build a Texture and inspect its texels, skins
 * and log lines. Both files have to be complete before the Texture is constructed, since the
 * constructor reads them. The configuration given to the engine decides whether textures keep
 * their own sizes or are held to 256 by 256 texels, and so whether a skin is a plain Quad or a
 * SkinMosaic over several tiles.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/FileManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/MemoryImageFile.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/Quad.h"
#include "engine/graphics/Renderable.h"
#include "engine/graphics/SkinMosaic.h"
#include "engine/graphics/Texture.h"
#include "engine/screen/Context.h"
#include "support/FatalError.h"
#include "support/GraphicsFixture.h"

namespace {

// Without the simulated 256-texel limit a texture takes the powers of two that fit its own image.
const char* const kExactSizes = "[KivGraphics]\r\nbFullScreen=No\r\nbSimulate256x256TextureHW=No\r\n";

// Returns the raw texel in the texture's own format, not converted to ARGB. Only the format's 2 or
// 4 bytes are copied, and the value starts at zero so that the upper half of a 16-bit texel is
// defined. The point must lie inside the texture.
uint32_t texelAt(Texture& t, int x, int y) {
  plat::gfx::SurfaceDesc d;
  t.getDxTexture()->lock(&d);
  uint32_t v = 0;
  std::memcpy(&v, static_cast<uint8_t*>(d.surface) + y * d.pitch + x * (d.pixelFormat.bitCount / 8),
              d.pixelFormat.bitCount / 8);
  t.getDxTexture()->unlock();
  return v;
}

// Expects 4 bytes per pixel and rows that follow each other without padding.
uint32_t imagePixel(const MemoryImageFile& image, int x, int y) {
  uint32_t p;
  std::memcpy(&p, image.pixels.get() + (static_cast<size_t>(y) * image.width + x) * 4, 4);
  return p;
}

// The two pixels mixed half and half, channel by channel.
uint32_t halfway(uint32_t a, uint32_t b) {
  uint32_t out = 0;
  // Each channel is masked out first so that no carry reaches its neighbour. The added 1 rounds
  // halves up: 0x10 and 0x13 give (16 + 19 + 1) / 2 = 18, or 0x12.
  for (int shift = 0; shift < 32; shift += 8)
    out |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + 1) / 2) << shift;
  return out;
}

}  // namespace

TEST(Texture, ATextureIsMadeAtPowersOfTwoAndItsDefaultSkinCoversTheImage) {
  TestEngine engine(kExactSizes);
  auto t = loadTexture("odd.tga", 100, 60, [](int, int) { return 0xFF112233u; });
  EXPECT_EQ(t->requestedWidth, 100);
  EXPECT_EQ(t->requestedHeight, 60);
  EXPECT_EQ(t->width, 128);
  EXPECT_EQ(t->height, 64);
  ASSERT_EQ(t->getSkinCount(), 1);
  auto* skin = static_cast<Quad*>(t->getSkin(0));
  // The skin ends where the image does, not at the texture's edge: 100 / 128 = 0.78125 and 60 / 64
  // = 0.9375.
  EXPECT_FLOAT_EQ(skin->u1, 0.78125f);
  EXPECT_FLOAT_EQ(skin->v1, 0.9375f);
  EXPECT_FLOAT_EQ(skin->width, 100.0f);
  EXPECT_FLOAT_EQ(skin->height, 60.0f);
  EXPECT_EQ(texelAt(*t, 99, 59), 0xFF112233u);
  EXPECT_EQ(texelAt(*t, 100, 59), 0u);  // beyond the image the texture stays empty
  std::string log = engine.readFile("VQ4Yorn.log");
  EXPECT_NE(
      log.find("Texture::createEmptyTexture():  Requesting texture: 100x60, format D3DX_SF_A8R8G8B8.\r\n"
               "Texture::createEmptyTexture():  Note! Texture has been resized to 128x64.\r\n"),
      std::string::npos);
}

TEST(Texture, SixteenBitTexturesChooseTheirFormatByAlphaAndKeepTheHighBitsOfEachChannel) {
  TestEngine engine("[KivGraphics]\r\nbFullScreen=No\r\ntextureBPP=16\r\n");
  auto withAlpha = loadTexture("alpha.tga", 8, 8, [](int, int) { return 0xFF8844CCu; });
  EXPECT_EQ(withAlpha->ddsd.pixelFormat.bitCount, 16u);
  EXPECT_EQ(withAlpha->getDxTexture()->format(), plat::gfx::kFormatA4R4G4B4);
  // Four bits of each channel are kept: F of the alpha, 8 of 0x88, 4 of 0x44 and C of 0xCC.
  EXPECT_EQ(texelAt(*withAlpha, 3, 3), 0xF84Cu);

  // Saved as a BMP, the same colour comes back without alpha, and the format with a single alpha
  // bit is chosen.
  const uint32_t opaque[4] = {0xFF8844CCu, 0xFF8844CCu, 0xFF8844CCu, 0xFF8844CCu};
  MemoryImageFile::saveBMP("plain.bmp", reinterpret_cast<const uint8_t*>(opaque), 2, 2);
  Texture plain("plain.bmp", 0, 0);
  EXPECT_FALSE(plain.bHasAlpha);
  EXPECT_EQ(plain.getDxTexture()->format(), plat::gfx::kFormatA1R5G5B5);
  // The fields are 17, 8 and 25 with the alpha bit set, which makes 0xC519.
  EXPECT_EQ(texelAt(plain, 1, 1), 0x8000u | (0x88u >> 3) << 10 | (0x44u >> 3) << 5 | (0xCCu >> 3));
}

TEST(Texture, SkinsComeFromTheDescriptionAndOddSizesAndAdjustmentsMoveTheirOrigin) {
  TestEngine engine(kExactSizes);
  writeImage("sheet.tga", 64, 32, [](int, int) { return 0xFFFFFFFFu; });
  {
    // The description is found by the image's full name with .ini added, and closing it puts the
    // text on disk before the texture looks for it.
    std::FILE* f = std::fopen("sheet.tga.ini", "wb");
    std::fputs(
        "[Skin 0]\r\nleft=0\r\ntop=0\r\nwidth=31\r\nheight=20\r\n"
        "[Skin "
        "1]\r\nleft=32\r\ntop=0\r\nwidth=10\r\nheight=11\r\norigin_adjust_x=2\r\norigin_adjust_y=3.9\r\n"
        "[Skin 2]\r\nleft=48\r\ntop=16\r\nwidth=40\r\nheight=40\r\n",
        f);
    std::fclose(f);
  }
  Texture t("sheet.tga", 0, 0);
  ASSERT_EQ(t.getSkinCount(), 3);
  auto* s0 = static_cast<Quad*>(t.getSkin(0));
  auto* s1 = static_cast<Quad*>(t.getSkin(1));
  auto* s2 = static_cast<Quad*>(t.getSkin(2));
  // An odd size moves the origin by half a unit, to the left for the width of 31 and not at all
  // for the height of 20. An adjustment is subtracted in x and added in y.
  EXPECT_FLOAT_EQ(s0->origin.x, -0.5f);
  EXPECT_FLOAT_EQ(s0->origin.y, 0.0f);
  EXPECT_FLOAT_EQ(s1->origin.x, -2.0f);
  EXPECT_FLOAT_EQ(s1->origin.y, 3.5f);  // 0.5 for the odd height, 3 (truncated) for the adjustment
  EXPECT_FLOAT_EQ(s1->width, 10.0f);
  // The skin asks for columns 48 to 88 and rows 16 to 56 of a 64 by 32 image.
  EXPECT_EQ(s2->getRectCoords().right, 64);  // cut to the image
  EXPECT_EQ(s2->getRectCoords().bottom, 32);
  EXPECT_NE(engine.readFile("VQ4Yorn.log").find("Texture::loadSkins(): Texture contains 3 skins."),
            std::string::npos);

  std::FILE* f = std::fopen("broken.tga.ini", "wb");
  // A section without one of its sizes is an error that names both the key and the section, rather
  // than a skin with a default height.
  std::fputs("[Skin 0]\r\nleft=0\r\ntop=0\r\nwidth=4\r\n", f);
  std::fclose(f);
  writeImage("broken.tga", 8, 8, [](int, int) { return 0xFFFFFFFFu; });
  EXPECT_NE(fatalMessage([] {
              Texture broken("broken.tga", 0, 0);
            }).find("Key 'height' could not be found in section 'Skin 0'."),
            std::string::npos);
}

TEST(Texture, CopiesAreCheckedFillsUseTheColourMasksAndBindingCountsOncePerFrame) {
  TestEngine engine(kExactSizes);
  auto t = loadTexture("small.tga", 16, 16, [](int x, int) { return x < 8 ? 0xFFFF0000u : 0xFF00FF00u; });
  MemoryImageFile image("small.tga");
  // Sixteen columns placed at column 8 would end at 24, beyond the texture's 16.
  plat::gfx::Rect tooWide{0, 0, 16, 16};
  TexelPoint at{8, 0};
  EXPECT_NE(fatalMessage([&] { t->copyImageData(image, &tooWide, &at); })
                .find("Statement: destPoint->x+sourceRect->Width()<=realWidth && "
                      "destPoint->y+sourceRect->Height()<=realHeight"),
            std::string::npos);
  // The green right half is copied over the red left half, so the texture is green throughout
  // before the fill.
  plat::gfx::Rect half{8, 0, 16, 16};
  TexelPoint origin{0, 0};
  t->copyImageData(image, &half, &origin);
  EXPECT_EQ(texelAt(*t, 0, 5), 0xFF00FF00u);
  plat::gfx::Rect corner{0, 0, 2, 2};
  t->fill(&corner, true);
  EXPECT_EQ(texelAt(*t, 1, 1), 0x00FFFFFFu);  // white without alpha
  EXPECT_EQ(texelAt(*t, 2, 1), 0xFF00FF00u);

  // Turning the limit on now affects only textures made later; t keeps its size. The 512-texel
  // image has to be halved once to fit.
  kiv->pKivGraphics->bSimulate256x256TextureHW = true;
  auto halved = loadTexture(
      "big.tga", 512, 512, [](int, int) { return 0xFFFFFFFFu; }, {}, 2);
  ASSERT_EQ(halved->scaleFactor, 2);
  // The rectangle and point are the ones that worked above, so the refusal is due to the scale
  // factor alone.
  EXPECT_NE(
      fatalMessage([&] { halved->copyImageData(image, &half, &origin); }).find("Statement: scaleFactor==1"),
      std::string::npos);

  kiv->frames = 7;
  int used = kiv->texturesUsed;
  // The second bind in the same frame adds neither to the count nor to the bytes, which stay at 16
  // * 16 * 4 = 1024.
  t->bind();
  t->bind();
  EXPECT_EQ(kiv->texturesUsed, used + 1);
  EXPECT_EQ(kiv->textureBytesUsed, 16 * 16 * 4);
}

TEST(Texture, TooLargeImagesAreHalvedOrSplitIntoTilesWithBorders) {
  TestEngine engine(kWindowedConfig);  // every texture 256 x 256 texels, as by default
  // Each colour spells out its own position, with y in the low 10 bits and x above them, so a
  // texel shows which image pixel it was copied from. This holds while y stays below 1024.
  auto at = [](int x, int y) {
    return 0xFF000000u | static_cast<uint32_t>(x) << 10 | static_cast<uint32_t>(y);
  };
  auto big = loadTexture("wide.tga", 800, 600, at);
  // A tile gives up one texel on each side to its border, which leaves 254: 800 / 254 rounds up to
  // 4 and 600 / 254 to 3.
  EXPECT_EQ(big->subTextures->getCount(), 12);  // 254-texel tiles: 4 per row, 3 rows
  auto* mosaic = dynamic_cast<SkinMosaic*>(big->getSkin(0));
  ASSERT_NE(mosaic, nullptr);
  EXPECT_EQ(mosaic->columns, 4);
  EXPECT_EQ(mosaic->rows, 3);
  EXPECT_FLOAT_EQ(mosaic->width, 800.0f);
  EXPECT_FLOAT_EQ(mosaic->height, 600.0f);
  // Each tile holds its neighbours' edge texels around it; where the image ends, its own edge again.
  auto tile = [&big](int i) { return static_cast<Texture*>(big->subTextures->getAt(i)); };
  // Inside a tile, texel n holds image pixel n - 1 counted from the tile's start. Tile 1 starts at
  // image column 254, so its border shows 253. Tile 3 starts at 762, so its texel 38 holds the
  // last column, 799, and texel 39 repeats it. Tile 4 starts the second row of tiles, at image row
  // 254.
  EXPECT_EQ(texelAt(*tile(0), 0, 5), at(0, 4));
  EXPECT_EQ(texelAt(*tile(0), 5, 0), at(4, 0));
  EXPECT_EQ(texelAt(*tile(0), 1, 1), at(0, 0));
  EXPECT_EQ(texelAt(*tile(0), 255, 5), at(254, 4));
  EXPECT_EQ(texelAt(*tile(1), 0, 5), at(253, 4));
  EXPECT_EQ(texelAt(*tile(3), 38, 5), at(799, 4));
  EXPECT_EQ(texelAt(*tile(3), 39, 5), at(799, 4));
  EXPECT_EQ(texelAt(*tile(4), 5, 0), at(4, 253));
  EXPECT_EQ(tile(0)->getSkinCount(), 2);  // its own whole skin, then the mosaic's piece
  auto* piece = static_cast<Quad*>(tile(0)->getSkin(1));
  // The piece leaves the border out: texels 1 up to but not including 255 are the tile's own 254.
  EXPECT_EQ(piece->getRectCoords().left, 1);
  EXPECT_EQ(piece->getRectCoords().right, 255);
}

// Cut to the image, a skin beyond its right or bottom edge is left with nothing, on a tile boundary
// of the mosaic too: an empty skin that covers no tile and draws nothing, beside whole ones.
TEST(Texture, ASkinCutToNothingIsAnEmptySkinOfTheMosaic) {
  TestEngine engine(kWindowedConfig);  // 256-texel tiles across, 254 down
  // The rectangles give left, top, width and height. The first starts exactly at the right edge
  // and the second exactly at the bottom, the third lies beyond both, and the last runs from row
  // 238 to 270 across the boundary at 254.
  auto t = loadTexture("tall.tga", 256, 512, [](int, int) { return 0xFFFF0000u; },
                       {{256, 0, 10, 20}, {0, 512, 10, 10}, {300, 600, 5, 5}, {0, 238, 32, 32}});
  ASSERT_EQ(t->getSkinCount(), 4);
  for (int i = 0; i < 3; ++i) {
    auto* empty = dynamic_cast<SkinMosaic*>(t->getSkin(i));
    ASSERT_NE(empty, nullptr) << i;
    EXPECT_EQ(empty->tileCount, 0) << i;
    EXPECT_FLOAT_EQ(empty->width, 0.0f) << i;
    EXPECT_FLOAT_EQ(empty->height, 0.0f) << i;
  }
  auto* across = dynamic_cast<SkinMosaic*>(t->getSkin(3));
  ASSERT_NE(across, nullptr);
  EXPECT_EQ(across->columns, 1);
  EXPECT_EQ(across->rows, 2) << "over the boundary at 254";
  EXPECT_FLOAT_EQ(across->height, 32.0f);

  Context scene;
  for (int i = 0; i < 3; ++i) addSprite(scene, t->getSkin(i), -100.0f + 100.0f * static_cast<float>(i), 0.0f);
  addSprite(scene, across, 200.0f, 0.0f);
  drawFrame(scene, 0xFF000000);
  Picture p = readBackBuffer();
  // Nothing but the cleared background may be where the three empty skins were placed.
  for (int i = 0; i < 3; ++i)
    EXPECT_PIXEL(p, column(-100.0f + 100.0f * static_cast<float>(i)), row(0.0f), 0xFF000000);
  EXPECT_PIXEL(p, column(200.0f), row(0.0f), 0xFFFF0000);
}

TEST(Texture, TheDataSetsLargeImagesAtTheDefaultTextureSize) {
  TestEngine engine(kWindowedConfig);
  // The archive has to be in use before a texture is asked for by a name inside it.
  kiv->pFileManager->useWad(VQ4_DATA_ARCHIVE);

  Texture halved("yorn-edition/gfx/logo.tga", 2, 0);  // 1024 x 512, halved twice to fit 256
  EXPECT_EQ(halved.scaleFactor, 4);
  // The texture itself has 256 by 256 texels, and its size is given in units of the unhalved
  // image: 256 * 4 = 1024 each way. The band's lower edge is therefore 176 / 1024 = 0.171875.
  EXPECT_EQ(halved.width, 1024);
  EXPECT_EQ(halved.height, 1024);
  auto* band = static_cast<Quad*>(halved.getSkin(0));  // (0, 0) to (1024, 176) of the unhalved image
  EXPECT_FLOAT_EQ(band->u1, 1.0f);
  EXPECT_FLOAT_EQ(band->v1, 0.171875f);
  EXPECT_FLOAT_EQ(band->width, 1024.0f);
  EXPECT_FLOAT_EQ(band->height, 176.0f);
  std::string log = engine.readFile("VQ4Yorn.log");
  EXPECT_NE(log.find("Halving texture size (original size: 1024x512)"), std::string::npos);
  EXPECT_NE(log.find("Halving texture size (original size: 512x256)"), std::string::npos);

  Texture tiled("yorn-edition/gfx/logo.tga", 0, 0);
  // 1024 / 254 rounds up to 5 columns and 512 / 254 to 3 rows.
  EXPECT_EQ(tiled.subTextures->getCount(), 15);
  ASSERT_EQ(tiled.getSkinCount(), 6);
  auto* top = dynamic_cast<SkinMosaic*>(tiled.getSkin(0));
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->columns, 5);
  EXPECT_EQ(top->rows, 1);
  EXPECT_FLOAT_EQ(top->width, 1024.0f);
  EXPECT_FLOAT_EQ(top->height, 176.0f);
  // Columns 512 to 1024 touch the tiles starting at 508, 762 and 1016; rows 432 to 512 touch those
  // starting at 254 and 508.
  auto* lower = dynamic_cast<SkinMosaic*>(tiled.getSkin(5));  // (512, 432) to (1024, 512)
  ASSERT_NE(lower, nullptr);
  EXPECT_EQ(lower->columns, 3);
  EXPECT_EQ(lower->rows, 2);
  EXPECT_FLOAT_EQ(lower->width, 512.0f);
  EXPECT_FLOAT_EQ(lower->height, 80.0f);

  Texture galaxy("gfx/galaxy.jpg", 0, 0);
  EXPECT_EQ(galaxy.subTextures->getCount(), 25);
  EXPECT_FALSE(galaxy.bHasAlpha);
  // The log is read again because the earlier copy was taken before the tiled textures were made.
  log = engine.readFile("VQ4Yorn.log");
  EXPECT_NE(log.find("Texture::Texture(): Mosaic axis: X Y\r\n"), std::string::npos);
  EXPECT_NE(log.find("Texture::Texture(): Created 15 subTextures.\r\n"), std::string::npos);
  EXPECT_NE(log.find("Texture::Texture(): Created 25 subTextures.\r\n"), std::string::npos);
}

// Drawn half a pixel off, every pixel mixes two neighbouring texels; across a tile's edge the
// neighbour comes from the tile's border, so the mix equals the image's own.
TEST(Texture, AMosaicDrawsTheImageWithoutSeams) {
  TestEngine engine(kWindowedConfig);
  kiv->pFileManager->useWad(VQ4_DATA_ARCHIVE);
  Texture galaxy("gfx/galaxy.jpg", 0, 0);
  MemoryImageFile image("gfx/galaxy.jpg");
  Skin* skin = galaxy.getSkin(0);
  skin->setAnchor(7);
  Context scene;
  Renderable* sprite = addSprite(scene, skin, -499.5f, 400.0f);  // image column c + 100 under screen column c

  drawFrame(scene, 0xFF000000);
  Picture across = readBackBuffer();
  // Screen column c mixes image columns c + 99 and c + 100. For the seam at 254 the three columns
  // mix 252 with 253, 253 with 254 and 254 with 255: one pair on each side and one across the
  // edge.
  for (int seam : {254, 508, 762})
    for (int c : {seam - 101, seam - 100, seam - 99})
      for (int y : {150, 300, 550}) {
        uint32_t expected = halfway(imagePixel(image, c + 99, y), imagePixel(image, c + 100, y));
        EXPECT_PIXEL(across, c, y - 100, expected) << "seam at x " << seam;
      }

  sprite->setPosition(-500.0f, 399.5f, 0.0f);  // image row r + 100 under screen row r, half a row off
  drawFrame(scene, 0xFF000000);
  Picture down = readBackBuffer();
  // The seam at 762 is left out here, as it would fall on screen row 661 or so, below the 600 rows
  // of the picture.
  for (int seam : {254, 508})
    for (int r : {seam - 101, seam - 100, seam - 99})
      for (int x : {300, 600, 850}) {
        uint32_t expected = halfway(imagePixel(image, x, r + 99), imagePixel(image, x, r + 100));
        EXPECT_PIXEL(down, x - 100, r, expected) << "seam at y " << seam;
      }
}

namespace {

// Replaces any earlier file of that name. Binary mode keeps the line ends exactly as given.
void writeText(const char* name, const char* text) {
  std::FILE* f = std::fopen(name, "wb");
  std::fputs(text, f);
  std::fclose(f);
}

}  // namespace

// Skin files from a damaged archive once added their numbers in 32 bits (undefined past its end).
TEST(Texture, SkinRectanglesOfAnyNumbersAreCutToTheImage) {
  TestEngine engine(kExactSizes);
  struct Case {
    const char* skin;
    int left, top, right, bottom;
  };
  // Edges are cut to 0 to 64 across and 0 to 32 down after the sum is taken. In the last case
  // -2147483648 + 2147483647 = -1, so left and right both end at 0; in the third, 10 + 2147483647
  // is cut to 64, where a wrapped sum would be negative.
  const Case cases[] = {
      {"left=2147483647\r\ntop=0\r\nwidth=32\r\nheight=32\r\n", 64, 0, 64, 32},
      {"left=32\r\ntop=-2147483648\r\nwidth=32\r\nheight=-2147483648\r\n", 32, 0, 64, 0},
      {"left=10\r\ntop=4\r\nwidth=2147483647\r\nheight=2147483647\r\n", 10, 4, 64, 32},
      {"left=-2147483648\r\ntop=-2147483648\r\nwidth=2147483647\r\nheight=2147483647\r\n", 0, 0, 0, 0},
  };
  writeImage("sheet.tga", 64, 32, [](int, int) { return 0xFFFFFFFFu; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skin);
    // The description is rewritten for each case, and a new texture is built each time to read it.
    writeText("sheet.tga.ini", (std::string("[Skin 0]\r\n") + c.skin).c_str());
    Texture t("sheet.tga", 0, 0);
    ASSERT_EQ(t.getSkinCount(), 1);
    const auto rect = static_cast<Quad*>(t.getSkin(0))->getRectCoords();
    EXPECT_EQ(rect.left, c.left);
    EXPECT_EQ(rect.top, c.top);
    EXPECT_EQ(rect.right, c.right);
    EXPECT_EQ(rect.bottom, c.bottom);
  }
}

// Once an uncaught exception out of the skins' array, outside the fatal path.
TEST(Texture, ASkinFileWithoutSkinsAndASkinNotThereAreFatalErrorsThatNameTheFile) {
  TestEngine engine(kExactSizes);
  writeImage("bar.tga", 16, 8, [](int, int) { return 0xFFFFFFFFu; });
  // The keys stand outside any section, so there is no skin to load although all four numbers are
  // present.
  writeText("bar.tga.ini", "left=0\r\ntop=0\r\nwidth=16\r\nheight=8\r\n");
  EXPECT_NE(fatalMessage([] { Texture t("bar.tga", 0, 0); }).find("The skin file 'bar.tga.ini' describes no skin."),
            std::string::npos);
  writeText("bar.tga.ini", "[Skin 0]\r\nleft=0\r\ntop=0\r\nwidth=16\r\nheight=8\r\n");
  Texture t("bar.tga", 0, 0);
  // Skins are numbered from 0, so with a single skin the number 1 is the first one out of range.
  EXPECT_NE(fatalMessage([&t] { t.getSkin(1); }).find("Texture 'bar.tga' has no skin 1 (it has 1)."),
            std::string::npos);
}
