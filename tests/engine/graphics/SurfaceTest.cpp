/*
 * Checks how a Surface decodes raw pixels into ARGB, and how the engine's back buffer clips, fills
 * and logs itself. The first test describes its pixel formats by hand and needs no drawing; the
 * second works on the surface the engine created at its start.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/Kiv.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/Surface.h"
#include "support/GraphicsFixture.h"

namespace gfx = plat::gfx;

TEST(Surface, PixelsReadAsArgbWhateverTheFormat) {
  TestEngine engine(kWindowedConfig);
  Surface s;
  s.ddsd.pixelFormat = gfx::pixelFormatOf(gfx::kFormatR5G6B5);
  // The shifts must match the format's masks. A red field of 16 reads as 0x80, yet a full field of
  // 31 reads as 0xFF, where shifting alone would give 0xF8.
  s.redShift = 11, s.greenShift = 5, s.blueShift = 0, s.alphaShift = 0;
  EXPECT_EQ(s.toARGB(0xFFFF), 0xFFFFFFFFu);
  EXPECT_EQ(s.toARGB(0x0000), 0xFF000000u);  // no alpha mask: opaque
  EXPECT_EQ(s.toARGB(0x8000), 0xFF800000u);
  EXPECT_EQ(s.toARGB(0x07E0), 0xFF00FF00u);

  // The lowest byte is blue, so 11 22 33 reads as 0x332211.
  uint8_t bytes[8] = {0x11, 0x22, 0x33, 0x99, 0x44, 0x55, 0x66, 0x77};
  gfx::SurfaceDesc locked;
  locked.surface = bytes;
  locked.pitch = 6;
  locked.pixelFormat = gfx::pixelFormatOf(gfx::kFormatR8G8B8);
  s.ddsd.pixelFormat = locked.pixelFormat;
  s.redShift = 16, s.greenShift = 8, s.blueShift = 0;
  EXPECT_EQ(s.getPixel(locked, 0, 0), 0xFF332211u);  // the byte beyond the pixel is not read
  EXPECT_EQ(Surface::countBits(0x07E0), 6);
}

TEST(Surface, TheBackBufferIsAClippedTargetThatFillsAndReportsItself) {
  TestEngine engine(kWindowedConfig);
  Surface* back = kiv->pKivGraphics->pBackSurface;
  ASSERT_NE(back->pClipper, nullptr);
  EXPECT_EQ(back->pClipper->clipRect().right, 800);
  EXPECT_EQ(back->pClipper->clipRect().bottom, 600);
  EXPECT_EQ(back->ddsd.pixelFormat.bitCount, 32u);
  gfx::Rect r{10, 20, 30, 40};
  // The right and bottom edges are exclusive, so column 29 is filled and column 30 is not. The
  // colour's zero alpha reads back as 0xFF.
  back->fill(&r, 0x00336699);
  Picture p = readBackBuffer();
  EXPECT_PIXEL(p, 10, 20, 0xFF336699u);
  EXPECT_PIXEL(p, 29, 39, 0xFF336699u);
  EXPECT_PIXEL(p, 30, 39, 0xFF000000u);
  std::string log = engine.readFile("VQ4Yorn.log");
  for (const char* line :
       {"Surface::createAsFront(): Creating front buffer...\r\n",
        "Surface::createAsBack(): Creating back buffer...\r\n", "Surface::dumpCaps(): \tdwWidth: 800\r\n",
        "Surface::dumpCaps(): ddpfPixelFormat: D3DX_SF_X8R8G8B8\r\n",
        "Surface::dumpCaps():  Number of red bits: 8\r\n", "Surface::dumpCaps():  dwRShiftR: 16\r\n",
        "Surface::dumpCaps(): \tddsCaps.dwCaps: DDSCAPS_3DDEVICE DDSCAPS_LOCALVIDMEM",
        "Surface::dumpCaps(): \tdwTextureStage: 0\r\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
}
