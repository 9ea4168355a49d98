#include <gtest/gtest.h>

#include <memory>

#include "platform/Gfx.h"
#include "platform/GfxBackend.h"

namespace gfx = plat::gfx;

namespace {

// A quad over the columns from left to right, top to bottom of clip space, in one colour.
void fillQuad(gfx::VertexBuffer* quad, float left, float right, uint32_t colour) {
  gfx::Vertex* v = nullptr;
  quad->lock(true, &v);
  v[0] = {left, 1, 0.5f, colour, 0, 0};
  v[1] = {right, 1, 0.5f, colour, 1, 0};
  v[2] = {left, -1, 0.5f, colour, 0, 1};
  v[3] = {right, -1, 0.5f, colour, 1, 1};
  quad->unlock();
}

// A windowless display with a back buffer of 64 x 32 and its device.
struct Bench {
  Bench() {
    EXPECT_EQ(gfx::Display::create(&display), plat::kOk);
    display->queryDirect3D(&d3d);
    display->setCooperativeLevel(nullptr, false);
    gfx::SurfaceDesc want;
    want.flags = gfx::descFlags::Caps | gfx::descFlags::Width | gfx::descFlags::Height;
    want.width = 64;
    want.height = 32;
    want.caps = gfx::surfaceCaps::OffscreenPlain | gfx::surfaceCaps::ThreeDDevice;
    EXPECT_EQ(display->createSurface(want, &back), plat::kOk);
    EXPECT_EQ(d3d->createDevice(gfx::DeviceKind::Hal, back.get(), &device), plat::kOk);
    device->setRenderState(gfx::RenderState::CullMode, gfx::cull::None);
    // Clip space straight to the screen: x and y from -1 to 1.
    EXPECT_EQ(d3d->createVertexBuffer(4, gfx::kVertexFormat, 0, &quad), plat::kOk);
  }
  void setQuad(float left, float right, uint32_t colour) { fillQuad(quad.get(), left, right, colour); }
  uint32_t pixel(int x, int y) {
    gfx::SurfaceDesc d;
    EXPECT_EQ(back->lock(&d), plat::kOk);
    uint32_t p = static_cast<uint32_t*>(d.surface)[y * 64 + x];
    back->unlock();
    return p;
  }

  std::unique_ptr<gfx::Display> display;
  std::unique_ptr<gfx::Direct3D> d3d;
  std::unique_ptr<gfx::Surface> back;
  std::unique_ptr<gfx::Device> device;
  std::unique_ptr<gfx::VertexBuffer> quad;
};

// A full-screen display of 640 x 480 at the depth with a front buffer and one back buffer.
struct FlipChain {
  explicit FlipChain(int32_t bpp) {
    gfx::Display::create(&display);
    display->setCooperativeLevel(nullptr, true);
    EXPECT_EQ(display->setDisplayMode(640, 480, bpp), plat::kOk);
    gfx::SurfaceDesc want;
    want.flags = gfx::descFlags::Caps | gfx::descFlags::BackBufferCount;
    want.caps = gfx::surfaceCaps::PrimarySurface | gfx::surfaceCaps::Flip | gfx::surfaceCaps::Complex |
                gfx::surfaceCaps::ThreeDDevice;
    want.backBufferCount = 1;
    EXPECT_EQ(display->createSurface(want, &front), plat::kOk);
    if (front) {
      EXPECT_EQ(front->getAttachedBackBuffer(&back), plat::kOk);
    }
  }
  std::unique_ptr<gfx::Display> display;
  std::unique_ptr<gfx::Surface> front, back;
};

}  // namespace

TEST(Gfx, DrawsThatShareEveryStateGoOutAsOneBatchAndKeepTheirOrder) {
  Bench b;
  b.setQuad(-1, -0.5f, 0xFFFF0000);  // the left quarter
  b.device->beginScene();
  b.device->drawPrimitiveVB(gfx::prim::TriangleStrip, b.quad.get(), 0, 4, 0);
  b.device->setTransform(gfx::TransformType::World, plat::math::translation(0.5f, 0, 0));
  b.device->drawPrimitiveVB(gfx::prim::TriangleStrip, b.quad.get(), 0, 4, 0);
  EXPECT_EQ(b.device->stats().batches, 0u);  // still gathering
  b.device->setRenderState(gfx::RenderState::TextureFactor, 0xFF00FF00);
  b.device->setTextureStageState(0, gfx::StageState::ColorOp, gfx::top::SelectArg2);
  b.device->setTextureStageState(0, gfx::StageState::ColorArg2, gfx::ta::TFactor);
  b.device->setTransform(gfx::TransformType::World, plat::math::translation(1.0f, 0, 0));
  b.device->drawPrimitiveVB(gfx::prim::TriangleStrip, b.quad.get(), 0, 4,
                            0);  // the factor rides on the vertices
  b.device->endScene();
  EXPECT_EQ(b.device->stats().batches, 1u);
  EXPECT_EQ(b.device->stats().draws, 3u);
  // X8R8G8B8: the lock gives no alpha.
  EXPECT_EQ(b.pixel(8, 16), 0x00FF0000u);
  EXPECT_EQ(b.pixel(20, 16), 0x00FF0000u);  // moved by its own world transform
  EXPECT_EQ(b.pixel(40, 16), 0x0000FF00u);
  EXPECT_EQ(b.pixel(56, 16), 0x00000000u);
  b.device->setRenderState(gfx::RenderState::AlphaBlendEnable, 1);
  b.device->drawPrimitiveVB(gfx::prim::TriangleStrip, b.quad.get(), 0, 4, 0);
  b.device->setRenderState(gfx::RenderState::AlphaBlendEnable, 0);
  b.device->drawPrimitiveVB(gfx::prim::TriangleStrip, b.quad.get(), 0, 4, 0);
  b.device->flush();
  EXPECT_EQ(b.device->stats().batches, 3u);  // a state change starts a new one
}

TEST(Gfx, TexturesAreMadeAtPowersOfTwoWithinTheLimitAndInAFormatTheDeviceHas) {
  Bench b;
  struct Case {
    int32_t w, h;
    gfx::SurfaceFormat format;
    int32_t madeW, madeH;
    gfx::SurfaceFormat madeFormat;
  };
  const Case cases[] = {
      {100, 60, gfx::kFormatA8R8G8B8, 128, 64, gfx::kFormatA8R8G8B8},
      {256, 256, gfx::kFormatA4R4G4B4, 256, 256, gfx::kFormatA4R4G4B4},
      {1, 3, gfx::kFormatA1R5G5B5, 1, 4, gfx::kFormatA1R5G5B5},
      {5000, 16, gfx::kFormatX8R8G8B8, 2048, 16, gfx::kFormatX8R8G8B8},
      {16, 16, static_cast<gfx::SurfaceFormat>(11), 16, 16, gfx::kFormatA8R8G8B8},
      {16, 16, gfx::kFormatR8G8B8, 16, 16, gfx::kFormatA8R8G8B8},
  };
  for (const Case& c : cases) {
    int32_t w = c.w, h = c.h;
    gfx::SurfaceFormat f = c.format;
    std::unique_ptr<gfx::Texture> t;
    ASSERT_EQ(gfx::createTexture(b.device.get(), 0, &w, &h, &f, &t), plat::kOk);
    EXPECT_EQ(w, c.madeW) << c.w;
    EXPECT_EQ(h, c.madeH) << c.h;
    EXPECT_EQ(f, c.madeFormat) << c.w;
    EXPECT_EQ(t->pitch(), c.madeW * static_cast<int32_t>(gfx::pixelFormatOf(c.madeFormat).bitCount / 8));
  }
  int32_t w = 8, h = 8;
  gfx::SurfaceFormat f = gfx::kFormatA8R8G8B8;
  std::unique_ptr<gfx::Texture> t;
  EXPECT_EQ(gfx::createTexture(nullptr, 0, &w, &h, &f, &t), plat::kErrInvalidParams);

  // Texel copies between textures of one format.
  std::unique_ptr<gfx::Texture> from, to, other;
  gfx::createTexture(b.device.get(), 0, &w, &h, &f, &from);
  gfx::createTexture(b.device.get(), 0, &w, &h, &f, &to);
  gfx::Rect corner{0, 0, 2, 2};
  from->fill(&corner, 0xFF123456);
  ASSERT_EQ(to->bltFast(5, 6, *from, {1, 1, 3, 3}), plat::kOk);
  gfx::SurfaceDesc d;
  to->lock(&d);
  const auto* texels = static_cast<const uint32_t*>(d.surface);
  EXPECT_EQ(texels[6 * 8 + 5], 0xFF123456u);
  EXPECT_EQ(texels[6 * 8 + 6], 0u);
  to->unlock();
  EXPECT_EQ(to->bltFast(7, 7, *from, {0, 0, 2, 2}), plat::kErrInvalidParams);
  gfx::SurfaceFormat sixteen = gfx::kFormatA4R4G4B4;
  gfx::createTexture(b.device.get(), 0, &w, &h, &sixteen, &other);
  EXPECT_EQ(to->bltFast(0, 0, *other, {0, 0, 1, 1}), plat::kErrInvalidPixelFormat);
}

TEST(Gfx, ALostDisplayKillsWhatWasMadeBeforeUntilItIsMadeAgain) {
  Bench b;
  int32_t w = 8, h = 8;
  gfx::SurfaceFormat f = gfx::kFormatA8R8G8B8;
  std::unique_ptr<gfx::Texture> texture;
  gfx::createTexture(b.device.get(), 0, &w, &h, &f, &texture);
  b.display->loseSurfaces();
  gfx::SurfaceDesc d;
  EXPECT_EQ(b.back->lock(&d), plat::kErrSurfaceLost);
  EXPECT_EQ(b.back->fill(nullptr, 0), plat::kErrSurfaceLost);
  EXPECT_EQ(b.device->clear(0, nullptr, gfx::clearFlags::Target, 0, 1, 0), plat::kErrSurfaceLost);
  EXPECT_TRUE(b.quad->isLost());
  gfx::Vertex* v = nullptr;
  EXPECT_EQ(b.quad->lock(true, &v), plat::kErrSurfaceLost);
  EXPECT_TRUE(texture->isLost());
  EXPECT_TRUE(b.display->isLost());

  // What is made now works; textures come back with their contents.
  gfx::SurfaceDesc want;
  want.flags = gfx::descFlags::Caps | gfx::descFlags::Width | gfx::descFlags::Height;
  want.width = 64;
  want.height = 32;
  want.caps = gfx::surfaceCaps::OffscreenPlain | gfx::surfaceCaps::ThreeDDevice;
  std::unique_ptr<gfx::Surface> back;
  ASSERT_EQ(b.display->createSurface(want, &back), plat::kOk);
  std::unique_ptr<gfx::Device> device;
  EXPECT_EQ(b.d3d->createDevice(gfx::DeviceKind::Hal, b.back.get(), &device), plat::kErrSurfaceLost);
  ASSERT_EQ(b.d3d->createDevice(gfx::DeviceKind::Hal, back.get(), &device), plat::kOk);
  std::unique_ptr<gfx::VertexBuffer> quad;
  b.d3d->createVertexBuffer(4, gfx::kVertexFormat, 0, &quad);
  EXPECT_FALSE(quad->isLost());
  device->setTexture(0, texture.get());
  EXPECT_EQ(device->drawPrimitiveVB(gfx::prim::TriangleStrip, quad.get(), 0, 4, 0), plat::kErrSurfaceLost);
  b.display->restoreAllSurfaces();
  EXPECT_FALSE(texture->isLost());
  EXPECT_FALSE(b.display->isLost());
  EXPECT_EQ(device->drawPrimitiveVB(gfx::prim::TriangleStrip, quad.get(), 0, 4, 0), plat::kOk);
}

TEST(Gfx, FullScreenLetterboxesAndASixteenBitModeReadsBackQuantised) {
  EXPECT_EQ(gfx::detail::letterbox(800, 600, 1024, 768).left, 0);
  gfx::Rect wide = gfx::detail::letterbox(800, 600, 1920, 1080);
  EXPECT_EQ(wide.left, 240);
  EXPECT_EQ(wide.right, 1680);
  EXPECT_EQ(wide.height(), 1080);
  gfx::Rect tall = gfx::detail::letterbox(640, 480, 1000, 1000);
  EXPECT_EQ(tall.top, 125);
  EXPECT_EQ(tall.bottom, 875);

  FlipChain chain(16);
  std::unique_ptr<gfx::Display>& display = chain.display;
  std::unique_ptr<gfx::Surface>&front = chain.front, &back = chain.back;
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->width(), 640);
  back->fill(nullptr, 0x8410);  // R5G6B5 mid grey
  gfx::SurfaceDesc d;
  ASSERT_EQ(back->lock(&d), plat::kOk);
  EXPECT_EQ(d.pixelFormat.bitCount, 16u);
  EXPECT_EQ(static_cast<uint16_t*>(d.surface)[0], 0x8410);
  back->unlock();
  EXPECT_EQ(front->flip(true), plat::kOk);
  int32_t x = 512, y = 384;
  display->windowToBackBuffer(&x, &y);  // the memory display's 1024 x 768 "desktop"
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 240);
}

TEST(Gfx, ARectangleLockHoldsThatRectangleAndWritesBackOnlyIt) {
  Bench b;
  b.back->fill(nullptr, 0x00204060);
  gfx::SurfaceDesc d;
  const gfx::Rect r{10, 5, 20, 8};
  ASSERT_EQ(b.back->lock(&d, &r), plat::kOk);
  EXPECT_EQ(d.width, 10u);
  EXPECT_EQ(d.height, 3u);
  EXPECT_EQ(d.pitch, 40);
  auto* pixels = static_cast<uint32_t*>(d.surface);
  EXPECT_EQ(pixels[0], 0x00204060u);
  pixels[0] = 0x00FF0000;
  pixels[2 * 10 + 9] = 0x0000FF00;
  EXPECT_EQ(b.back->lock(&d), plat::kErrSurfaceBusy);
  ASSERT_EQ(b.back->unlock(), plat::kOk);
  EXPECT_EQ(b.pixel(10, 5), 0x00FF0000u);
  EXPECT_EQ(b.pixel(19, 7), 0x0000FF00u);
  EXPECT_EQ(b.pixel(9, 5), 0x00204060u);
  EXPECT_EQ(b.pixel(20, 7), 0x00204060u);

  const gfx::Rect past{60, 30, 70, 40};  // cut to the surface
  ASSERT_EQ(b.back->lock(&d, &past), plat::kOk);
  EXPECT_EQ(d.width, 4u);
  EXPECT_EQ(d.height, 2u);
  b.back->unlock();
}

// A presented frame is the last picture a read may show: the draws of the frames before it are
// dropped unseen, so a screen that covers itself without clearing never piles up frames for the
// next read to rasterise.
TEST(Gfx, PresentingAFrameDropsTheDrawsOfTheFramesBeforeIt) {
  FlipChain chain(32);
  std::unique_ptr<gfx::Surface>&front = chain.front, &back = chain.back;
  ASSERT_NE(back, nullptr);
  std::unique_ptr<gfx::Direct3D> d3d;
  chain.display->queryDirect3D(&d3d);
  std::unique_ptr<gfx::Device> device;
  ASSERT_EQ(d3d->createDevice(gfx::DeviceKind::Hal, back.get(), &device), plat::kOk);
  device->setRenderState(gfx::RenderState::CullMode, gfx::cull::None);
  std::unique_ptr<gfx::VertexBuffer> quad;
  ASSERT_EQ(d3d->createVertexBuffer(4, gfx::kVertexFormat, 0, &quad), plat::kOk);
  auto frame = [&](float left, float right, uint32_t colour) {
    fillQuad(quad.get(), left, right, colour);
    device->beginScene();
    device->drawPrimitiveVB(gfx::prim::TriangleStrip, quad.get(), 0, 4, 0);
    device->endScene();
    EXPECT_EQ(front->flip(true), plat::kOk);
  };
  auto pixel = [&](int x, int y) {
    gfx::SurfaceDesc d;
    EXPECT_EQ(back->lock(&d), plat::kOk);
    uint32_t p = static_cast<uint32_t*>(d.surface)[y * (d.pitch / 4) + x] & 0x00FFFFFF;
    back->unlock();
    return p;
  };
  back->fill(nullptr, 0);
  frame(-1, 0, 0xFFFF0000);  // the left half red
  EXPECT_EQ(pixel(100, 240), 0x00FF0000u) << "the frame just presented is read whole";
  frame(-1, 0, 0xFF0000FF);  // the left half blue
  frame(0, 1, 0xFF00FF00);   // then only the right half, green
  EXPECT_EQ(pixel(500, 240), 0x0000FF00u);
  EXPECT_EQ(pixel(100, 240), 0x00FF0000u) << "the blue frame before the last one was never drawn";
}
