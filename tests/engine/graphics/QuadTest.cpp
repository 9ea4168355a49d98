// Skins and quads, and every quad variant: their geometry, and pictures drawn through the device.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/Quad.h"
#include "engine/graphics/QuadAnnulus.h"
#include "engine/graphics/QuadArc.h"
#include "engine/graphics/QuadBeam.h"
#include "engine/graphics/QuadClipped.h"
#include "engine/graphics/QuadFrame.h"
#include "engine/graphics/QuadSpindle.h"
#include "engine/graphics/Renderable.h"
#include "engine/graphics/SkinMosaic.h"
#include "engine/graphics/Texture.h"
#include "engine/screen/Context.h"
#include "support/GraphicsFixture.h"

namespace {

constexpr float kPi = 3.14159265358979f;
// Switches the 256x256 texture setting off, so that texture coordinates can be worked out from the
// sheets' own sizes, such as 64 / 128 = 0.5.
const char* const kExactSizes = "[KivGraphics]\r\nbFullScreen=No\r\nbSimulate256x256TextureHW=No\r\n";

class QuadTest : public testing::Test {
 protected:
  QuadTest() : engine(kExactSizes) {}
  // Takes a Skin, so quads, rings, frames and mosaics can share it. i must be below the skin's
  // vertexBuffer.count.
  const Vertex& vertex(Skin& s, int i) { return s.vertexBuffer.vertices[i]; }

  TestEngine engine;
};

uint32_t white(int, int) {
  return 0xFFFFFFFF;
}

}  // namespace

TEST_F(QuadTest, AQuadLaysOutItsCornersFromItsSizeAndTextureRectangle) {
  auto sheet = loadTexture("sheet.tga", 128, 64, white);
  Quad q;
  q.setTexture(sheet.get());
  q.setUV(0, 0, 0.5f, 0.25f);
  q.setSize(32, 16);
  // The order is top left, top right, bottom left, bottom right. y grows upwards while v grows
  // downwards, so the upper corners have v 0.
  const float expected[4][4] = {{-16, 8, 0, 0}, {16, 8, 0.5f, 0}, {-16, -8, 0, 0.25f}, {16, -8, 0.5f, 0.25f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(vertex(q, i).x, expected[i][0]) << i;
    EXPECT_FLOAT_EQ(vertex(q, i).y, expected[i][1]) << i;
    EXPECT_FLOAT_EQ(vertex(q, i).u, expected[i][2]) << i;
    EXPECT_FLOAT_EQ(vertex(q, i).v, expected[i][3]) << i;
  }
  // Texels are divided by the 128 x 64 sheet: 64 / 128 = 0.5, 96 / 128 = 0.75, 16 / 64 = 0.25. The
  // size follows the rectangle too, 96 - 64 = 32 by 16.
  q.setPixelRect(64, 0, 96, 16);
  EXPECT_FLOAT_EQ(q.u0, 0.5f);
  EXPECT_FLOAT_EQ(q.u1, 0.75f);
  EXPECT_FLOAT_EQ(q.v1, 0.25f);
  EXPECT_FLOAT_EQ(q.width, 32.0f);
  EXPECT_FLOAT_EQ(q.height, 16.0f);

  q.setAnchor(7);
  EXPECT_FLOAT_EQ(q.origin.x, -16.0f);
  EXPECT_FLOAT_EQ(q.origin.y, 8.0f);
  q.setAnchor(10);  // above 9: unchanged
  EXPECT_FLOAT_EQ(q.origin.x, -16.0f);
  // Points are measured from the quad's centre, whatever its anchor. The left edge belongs to the
  // quad and the right edge does not, so neighbours that touch do not both claim a point.
  EXPECT_FALSE(q.isPointInside(16, 0, 0));
  EXPECT_TRUE(q.isPointInside(-16, 0, 0));

  q.setUV(0.5f, 0.25f, 0.25f, 0.0f);  // right of left and bottom above top
  q.setSizeFromUV();
  // The width keeps its sign, (0.25 - 0.5) * 128 = -32, but the height comes out positive, 0.25 *
  // 64 = 16, although v runs backwards as well.
  EXPECT_FLOAT_EQ(q.width, -32.0f);
  EXPECT_FLOAT_EQ(q.height, 16.0f);

  Quad tiled;
  auto square = loadTexture("square.tga", 256, 256, white);
  tiled.setTexture(square.get());
  tiled.setPixelUV(true);
  tiled.setSize(512, 8);
  // 512 / 256 is two textures across, centred on 0.
  EXPECT_FLOAT_EQ(vertex(tiled, 0).u, -1.0f);
  EXPECT_FLOAT_EQ(vertex(tiled, 1).u, 1.0f);
}

TEST_F(QuadTest, AnArcBendsAboutItsLeftEnd) {
  auto sheet = loadTexture("arc.tga", 128, 16, white);
  Quad source;
  source.setTexture(sheet.get());
  source.setPixelRect(0, 0, 100, 10);
  QuadArc arc;
  // Five here means five pairs of vertices, numbered from the right end to the left, the upper one
  // first. The count takes effect through setSegments.
  arc.segments = 5;
  arc.setSegments();
  arc.copyUV(&source);
  EXPECT_FLOAT_EQ(arc.width, 100.0f);
  arc.setBend(0.0005f);
  // A bend this small is taken as 0, so the strip stays straight and the radius, width / bend,
  // does not grow without limit.
  EXPECT_FLOAT_EQ(arc.bend, 0.0f);
  EXPECT_FLOAT_EQ(vertex(arc, 8).x, -50.0f);  // the last pair is the left end
  arc.setBend(kPi);
  EXPECT_NEAR(arc.radius, 100.0f / kPi, 1e-4);
  // Half a circle: the right end lies above the left end, upside down.
  EXPECT_NEAR(vertex(arc, 0).x, -50.0f, 1e-3);
  // The circle's centre lies one radius above the fixed left end, so half a turn brings the right
  // end to 2 * radius above it. The upper edge, 5 from the middle line, has turned over and is now
  // 5 below.
  EXPECT_NEAR(vertex(arc, 0).y, 2 * arc.radius - 5.0f, 1e-3);  // the upper edge now below
  EXPECT_NEAR(vertex(arc, 1).y, 2 * arc.radius + 5.0f, 1e-3);
  EXPECT_NEAR(vertex(arc, 8).y, 5.0f, 1e-4);

  plat::math::Vec3 fixed = arc.skin2local({-50, 0, 0});
  EXPECT_NEAR(fixed.x, -50.0f, 1e-4);
  EXPECT_NEAR(fixed.y, 0.0f, 1e-4);
  // local2skin undoes skin2local, here for a point off the middle line, where the bend moves both
  // coordinates.
  plat::math::Vec3 p = arc.local2skin(arc.skin2local({20, 3, 0}));
  EXPECT_NEAR(p.x, 20.0f, 1e-3);
  EXPECT_NEAR(p.y, 3.0f, 1e-3);
}

TEST_F(QuadTest, SpindlesAndBeamsShapeTheirWidthAlongTheirLength) {
  QuadSpindle spindle;
  spindle.setShape(80, 10, 30);
  EXPECT_FLOAT_EQ(spindle.height, 30.0f);
  // Half the end width plus a sine arch: 5 + 10 * sin(pi * i / 7), so i = 1 gives 5 + 4.339. The
  // full 15 would lie between pairs 3 and 4, so no vertex reaches half of the height 30.
  const float halves[8] = {5, 9.339f, 12.818f, 14.749f, 14.749f, 12.818f, 9.339f, 5};
  for (int i = 0; i < 8; ++i) {
    EXPECT_NEAR(vertex(spindle, 2 * i).y, halves[i], 1e-3) << i;
    EXPECT_NEAR(vertex(spindle, 2 * i + 1).y, -halves[i], 1e-3) << i;
  }
  EXPECT_FLOAT_EQ(vertex(spindle, 0).x, 40.0f);
  EXPECT_FLOAT_EQ(vertex(spindle, 14).x, -40.0f);

  auto sheet = loadTexture("beam.tga", 64, 64, white);
  Quad source;
  source.setTexture(sheet.get());
  source.setPixelRect(0, 16, 64, 32);
  QuadBeam beam;
  beam.copyUV(&source);
  // Length 70, then the full width at the left end, 20, and at the right end, 6. Vertices start at
  // the right, so pair 0 has half of 6.
  beam.setShape(70, 20, 6);
  EXPECT_FLOAT_EQ(vertex(beam, 0).y, 3.0f);    // right end
  EXPECT_FLOAT_EQ(vertex(beam, 14).y, 10.0f);  // left end
  EXPECT_FLOAT_EQ(vertex(beam, 0).u, 1.0f);
  EXPECT_FLOAT_EQ(vertex(beam, 14).u, 0.0f);
  EXPECT_FLOAT_EQ(vertex(beam, 9).v, 0.5f);  // every lower vertex takes v1
  EXPECT_EQ(vertex(beam, 9).colour, 0xFFFFFFFFu);
}

TEST_F(QuadTest, RingsFramesAndMosaicsHaveTheirVertexCountsAndSizes) {
  QuadAnnulus ring(32);
  // 32 segments need 33 pairs, because the last pair repeats the first to close the ring.
  EXPECT_EQ(ring.vertexBuffer.count, 66);
  ring.setRadii(20, 40);
  EXPECT_FLOAT_EQ(ring.width, 80.0f);
  EXPECT_FLOAT_EQ(vertex(ring, 64).x, vertex(ring, 0).x);  // closed
  EXPECT_FLOAT_EQ(vertex(ring, 65).x, vertex(ring, 1).x);

  auto sheet = loadTexture("frame.tga", 32, 32, white);
  QuadFrame frame(static_cast<Quad*>(sheet->getSkin(0)));
  frame.setMargins(4, 0, 4, 0);
  EXPECT_EQ(frame.vertexBuffer.count, 24);
  frame.setSize(100, 0);  // the source's height
  EXPECT_FLOAT_EQ(frame.height, 32.0f);
  Context scene;
  addSprite(scene, &frame, 0, 0);
  // The counter runs on from earlier drawing, so only the difference counts. The 24 vertices are
  // three strips of 8, and strips without height are left out.
  uint64_t drawn = kiv->pKivGraphics->dxDevice->stats().vertices;
  drawFrame(scene, 0xFF000000);
  EXPECT_EQ(kiv->pKivGraphics->dxDevice->stats().vertices - drawn,
            8u);  // no top or bottom margin: the middle strip
  // Removes the sprite while the frame it points to still exists.
  scene.deleteChildren();

  Quad a, b;
  a.setSize(254, 254);
  b.setSize(254, 92);
  SkinMosaic mosaic;
  mosaic.setGrid(2, 2);
  // The tiles are plain pointers and may repeat, so a and b must outlive the mosaic. The width is
  // 254 + 254 = 508 and the height 254 + 92 = 346, which puts the top at 173.
  mosaic.tiles = {&a, &a, &b, &b};
  mosaic.layout();
  EXPECT_FLOAT_EQ(mosaic.width, 508.0f);
  EXPECT_FLOAT_EQ(mosaic.height, 346.0f);
  EXPECT_FLOAT_EQ(vertex(mosaic, 8).y, 173.0f - 254.0f);  // the second row starts below the first
}

// ---- Pictures

TEST_F(QuadTest, EachAnchorPutsItsPointOfTheQuadOnThePosition) {
  auto sheet = loadTexture("tile.tga", 32, 16, [](int, int) { return 0xFFFFFF00u; });
  Skin* skin = sheet->getSkin(0);
  // Indexed by anchor number, with slot 0 unused. Anchor 7 has column -1 and row 1, so left and
  // top below both become 0: the quad's top left corner is on the position.
  const int kColumn[10] = {0, -1, 0, 1, -1, 0, 1, -1, 0, 1};
  const int kRow[10] = {0, -1, -1, -1, 0, 0, 0, 1, 1, 1};
  for (int n = 1; n <= 9; ++n) {
    skin->setAnchor(n);
    Context scene;
    addSprite(scene, skin, 0, 0);
    drawFrame(scene, 0xFF000000);
    Picture p = readBackBuffer();
    // The quad spans [left, left + 32) x [top - 16, top) in logical pixels.
    int left = -16 - kColumn[n] * 16, top = 8 - kRow[n] * 8;
    // Two opposite corner pixels must be filled, and one pixel beyond each of the four edges must
    // be empty, which fixes both place and size.
    EXPECT_PIXEL(p, column(left), row(top), 0xFFFFFF00u) << "anchor " << n;
    EXPECT_PIXEL(p, column(left + 31), row(top - 15), 0xFFFFFF00u) << "anchor " << n;
    EXPECT_PIXEL(p, column(left - 1), row(top), 0xFF000000u) << "anchor " << n;
    EXPECT_PIXEL(p, column(left), row(top + 1), 0xFF000000u) << "anchor " << n;
    EXPECT_PIXEL(p, column(left + 32), row(top - 15), 0xFF000000u) << "anchor " << n;
    EXPECT_PIXEL(p, column(left + 31), row(top - 16), 0xFF000000u) << "anchor " << n;
  }
}

TEST_F(QuadTest, ASkinDrawnOnceAtAPlaceTakesTheColourAndIsNeverCulled) {
  auto sheet = loadTexture("white.tga", 8, 8, white);
  Context scene;
  // Clears the back buffer to black, as the drawing below goes to the device without a frame of
  // its own.
  drawFrame(scene, 0xFF000000);
  scene.pCamera->position.x = 5000;  // a current view that shows none of it
  scene.pCamera->target.x = 5000;
  kiv->pCurrentContext = &scene;
  plat::gfx::Device* device = kiv->pKivGraphics->dxDevice.get();
  // The view is set by hand and looks at the origin, although the current context's camera looks
  // elsewhere. Culling against that camera would drop the skin.
  device->setTransform(plat::gfx::TransformType::View,
                       plat::math::lookAtLH({0.5f, -0.5f, -400}, {0.5f, -0.5f, 0}, {0, 1, 0}));
  device->beginScene();
  sheet->getSkin(0)->renderAt(100, -50, 0, 0xFF00FF00);
  device->endScene();
  // The scene is a local, so the global must not keep pointing to it.
  kiv->pCurrentContext = nullptr;
  Picture p = readBackBuffer();
  // The 8 x 8 skin covers columns 96 to 103 and rows -46 down to -53, so column 104 is the first
  // one outside.
  EXPECT_PIXEL(p, column(97), row(-47), 0xFF00FF00u);
  EXPECT_PIXEL(p, column(103), row(-53), 0xFF00FF00u);
  EXPECT_PIXEL(p, column(104), row(-50), 0xFF000000u);
}

TEST_F(QuadTest, ANineSliceFrameKeepsItsCornersAndStretchesTheRest) {
  // 32 x 32 with 8-texel margins: red corners, green edges, blue centre.
  auto sheet = loadTexture("slices.tga", 32, 32, [](int x, int y) {
    bool edgeX = x < 8 || x >= 24, edgeY = y < 8 || y >= 24;
    return edgeX && edgeY ? 0xFFFF0000u : edgeX || edgeY ? 0xFF00FF00u : 0xFF0000FFu;
  });
  QuadFrame frame(static_cast<Quad*>(sheet->getSkin(0)));
  frame.setMargins(8, 8, 8, 8);
  frame.setSize(200, 100);
  Context scene;
  addSprite(scene, &frame, 0, 0);
  drawFrame(scene, 0xFF000000);
  Picture p = readBackBuffer();
  // The frame covers columns -100 to 99 and rows 50 down to -49. Column -93 and row 43 are the
  // eighth from the corner, its last red pixel.
  EXPECT_PIXEL(p, column(-100), row(50), 0xFFFF0000u);  // corners keep their 8 texels
  EXPECT_PIXEL(p, column(-93), row(43), 0xFFFF0000u);
  EXPECT_PIXEL(p, column(99), row(-49), 0xFFFF0000u);
  EXPECT_PIXEL(p, column(-80), row(50), 0xFF00FF00u);  // edges stretch
  EXPECT_PIXEL(p, column(-100), row(0), 0xFF00FF00u);
  EXPECT_PIXEL(p, column(0), row(0), 0xFF0000FFu);
  EXPECT_PIXEL(p, column(-101), row(0), 0xFF000000u);
  EXPECT_PIXEL(p, column(0), row(51), 0xFF000000u);
  scene.deleteChildren();
}

TEST_F(QuadTest, ARingCoversOnlyTheSpaceBetweenItsRadii) {
  auto sheet = loadTexture("white.tga", 16, 16, white);
  QuadAnnulus ring(64);
  ring.setSkin(static_cast<Quad*>(sheet->getSkin(0)), 4.0f);
  Context scene;
  addSprite(scene, &ring, 0, 0, 0xFF00FFFF);
  drawFrame(scene, 0xFF000000);
  EXPECT_PIXEL(readBackBuffer(), column(0), row(30), 0xFF000000u);  // radii 0: nothing yet

  ring.setRadii(20, 40);
  drawFrame(scene, 0xFF000000);
  Picture p = readBackBuffer();
  // One angle in each quarter of the circle, each probed at radius 30 in the band, 12 in the hole
  // and 48 outside.
  for (float a : {0.3f, 1.9f, 3.5f, 5.2f}) {
    auto at = [&](float r) { return std::make_pair(column(r * std::cos(a)), row(r * std::sin(a))); };
    auto [x1, y1] = at(30);
    EXPECT_PIXEL(p, x1, y1, 0xFF00FFFFu) << a;
    auto [x2, y2] = at(12);
    EXPECT_PIXEL(p, x2, y2, 0xFF000000u) << a;
    auto [x3, y3] = at(48);
    EXPECT_PIXEL(p, x3, y3, 0xFF000000u) << a;
  }
  scene.deleteChildren();
}

TEST_F(QuadTest, AClippedQuadCutsItsOwnerWithoutStretching) {
  // Eight bands of 8 texels, each its own grey.
  auto sheet = loadTexture("bands.tga", 64, 8, [](int x, int) {
    uint32_t g = 32u * static_cast<uint32_t>(x / 8) + 16u;
    return 0xFF000000u | g << 16 | g << 8 | g;
  });
  auto* owner = static_cast<Quad*>(sheet->getSkin(0));
  QuadClipped clipped;
  clipped.attach(owner);
  EXPECT_FLOAT_EQ(clipped.origin.x, 32.0f);  // anchored at the middle of its right edge
  clipped.setClip(0, 0);
  EXPECT_FLOAT_EQ(vertex(clipped, 0).x, -32.0f);
  // A cut of the full width leaves nothing, and a larger one, such as 100, is held at that width,
  // so the left edge does not pass the right.
  clipped.setClip(64, 0);
  EXPECT_FLOAT_EQ(vertex(clipped, 0).x, 32.0f);  // collapsed onto the right edge
  clipped.setClip(100, 0);
  EXPECT_FLOAT_EQ(vertex(clipped, 0).x, 32.0f);

  clipped.setClip(16, 8);
  Context scene;
  // The owner drawn at (32, 0) spans x 0 to 64; the clipped quad's right edge goes to 64.
  addSprite(scene, &clipped, 64, 0);
  drawFrame(scene, 0xFF000000);
  Picture p = readBackBuffer();
  EXPECT_PIXEL(p, column(15), row(0), 0xFF000000u);
  // With 16 cut from the left and 8 from the right, columns 16 to 55 remain. Column 16 is texel
  // 16, band 2: 32 * 2 + 16 = 80, or 0x50. Columns 40 and 55 fall in bands 5 and 6, 0xB0 and 0xD0.
  // A stretched picture would show other greys here.
  EXPECT_PIXEL(p, column(16), row(0), 0xFF505050u);  // the third band, where the owner has it
  EXPECT_PIXEL(p, column(40), row(0), 0xFFB0B0B0u);
  EXPECT_PIXEL(p, column(55), row(0), 0xFFD0D0D0u);
  EXPECT_PIXEL(p, column(56), row(0), 0xFF000000u);
  scene.deleteChildren();
}
