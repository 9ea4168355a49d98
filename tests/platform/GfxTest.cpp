#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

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
  b.setQuad(-1, -0.5f, 0x80FF0000);  // translucent, blended over what is there: the blend shows
  b.device->setRenderState(gfx::RenderState::SrcBlend, gfx::blend::SrcAlpha);
  b.device->setRenderState(gfx::RenderState::DestBlend, gfx::blend::InvSrcAlpha);
  b.device->setRenderState(gfx::RenderState::AlphaBlendEnable, 1);
  b.device->drawPrimitiveVB(gfx::prim::TriangleStrip, b.quad.get(), 0, 4, 0);
  b.device->setRenderState(gfx::RenderState::AlphaBlendEnable, 0);
  b.device->drawPrimitiveVB(gfx::prim::TriangleStrip, b.quad.get(), 0, 4, 0);
  b.device->flush();
  EXPECT_EQ(b.device->stats().batches, 3u);  // a state change starts a new one
}

namespace {

// A texture of 8 x 8 texels, each given by `texel` (0xAARRGGBB), for the bench's device.
std::unique_ptr<gfx::Texture> makeTexture(Bench& b, uint32_t (*texel)(int x, int y)) {
  int32_t w = 8, h = 8;
  gfx::SurfaceFormat f = gfx::kFormatA8R8G8B8;
  std::unique_ptr<gfx::Texture> t;
  EXPECT_EQ(gfx::createTexture(b.device.get(), 0, &w, &h, &f, &t), plat::kOk);
  gfx::SurfaceDesc d;
  EXPECT_EQ(t->lock(&d), plat::kOk);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) static_cast<uint32_t*>(d.surface)[y * (d.pitch / 4) + x] = texel(x, y);
  t->unlock();
  return t;
}

// A quad over the w x h pixels from (x, y) on (their whole squares when x and y are whole), the
// texture stretched over it.
void placeRect(gfx::VertexBuffer* quad, float x, float y, float w, float h, uint32_t colour) {
  auto cx = [](float px) { return (px - 0.5f) / 32.0f - 1.0f; };
  auto cy = [](float py) { return 1.0f - (py - 0.5f) / 16.0f; };
  gfx::Vertex* v = nullptr;
  quad->lock(true, &v);
  v[0] = {cx(x), cy(y), 0.5f, colour, 0, 0};
  v[1] = {cx(x + w), cy(y), 0.5f, colour, 1, 0};
  v[2] = {cx(x), cy(y + h), 0.5f, colour, 0, 1};
  v[3] = {cx(x + w), cy(y + h), 0.5f, colour, 1, 1};
  quad->unlock();
}

// The texture's 8 x 8 texels from (x, y) on, texel centres on pixel centres when x and y are whole.
void placeTexels(gfx::VertexBuffer* quad, float x, float y, uint32_t colour) {
  placeRect(quad, x, y, 8, 8, colour);
}

uint32_t opaqueTexels(int x, int y) {
  return 0xFF000000u | static_cast<uint32_t>(x * 30) << 16 | static_cast<uint32_t>(y * 30);
}
uint32_t oneTranslucentTexel(int x, int y) {
  return x == 3 && y == 3 ? 0x80FFFFFFu : opaqueTexels(x, y);
}

}  // namespace

// A state is left out of a draw only where it cannot change the draw's pixels: then two draws
// that differ in it alone go out as one batch. Each case draws twice, the state on, then off.
TEST(Gfx, AStateThatCannotChangeADrawsPixelsDoesNotSplitItsBatch) {
  struct Case {
    const char* what;
    uint32_t (*texels)(int, int);  // null: no texture
    uint32_t colour;
    gfx::RenderState state;  // what changes between the two draws (the render state or the filter)
    uint32_t on, off;
    float x, y;  // where the texture goes
    uint64_t batches;
  };
  constexpr auto Blend = gfx::RenderState::AlphaBlendEnable, Test = gfx::RenderState::AlphaTestEnable;
  constexpr auto Filter = gfx::RenderState::Count_;  // stands for the stage's filters
  const Case cases[] = {
      {"blending an opaque colour", nullptr, 0xFFFF0000, Blend, 1, 0, 0, 0, 1},
      {"blending a translucent colour", nullptr, 0x80FF0000, Blend, 1, 0, 0, 0, 2},
      {"blending an opaque texture", opaqueTexels, 0xFFFFFFFF, Blend, 1, 0, 4, 4, 1},
      {"blending a texture with one translucent texel", oneTranslucentTexel, 0xFFFFFFFF, Blend, 1, 0, 4, 4,
       2},
      {"blending an opaque texture under a translucent colour", opaqueTexels, 0x80FFFFFF, Blend, 1, 0, 4, 4,
       2},
      {"an alpha test that every opaque pixel passes", opaqueTexels, 0xFFFFFFFF, Test, 1, 0, 4, 4, 1},
      {"an alpha test that rejects only what blending leaves alone", oneTranslucentTexel, 0xFFFFFFFF, Test, 1,
       0, 4, 4, 1},
      {"filtering texels met one for one", opaqueTexels, 0xFFFFFFFF, Filter, gfx::filter::Linear,
       gfx::filter::Point, 4, 4, 1},
      {"filtering texels met one for one, mirrored", opaqueTexels, 0xFFFFFFFF, Filter, gfx::filter::Linear,
       gfx::filter::Point, 12, 4, 1},
      {"filtering texels half a pixel off", opaqueTexels, 0xFFFFFFFF, Filter, gfx::filter::Linear,
       gfx::filter::Point, 4.5f, 4, 2},
  };
  for (const Case& c : cases) {
    Bench b;
    std::unique_ptr<gfx::Texture> texture;
    if (c.texels != nullptr) texture = makeTexture(b, c.texels);
    b.device->setTexture(0, texture.get());
    b.device->setRenderState(gfx::RenderState::AlphaBlendEnable, 1);
    b.device->setRenderState(gfx::RenderState::SrcBlend, gfx::blend::SrcAlpha);
    b.device->setRenderState(gfx::RenderState::DestBlend, gfx::blend::InvSrcAlpha);
    b.device->setRenderState(gfx::RenderState::AlphaFunc, gfx::cmp::GreaterEqual);
    b.device->setRenderState(gfx::RenderState::AlphaRef, 1);
    b.device->setTextureStageState(0, gfx::StageState::AlphaOp, gfx::top::Modulate);
    b.device->setTextureStageState(0, gfx::StageState::AlphaArg2, gfx::ta::Diffuse);
    placeTexels(b.quad.get(), c.x, c.y, c.colour);
    if (std::string(c.what).find("mirrored") != std::string::npos) {
      // The same texels right to left: the quad's corners swap sides.
      gfx::Vertex* v = nullptr;
      b.quad->lock(true, &v);
      std::swap(v[0].u, v[1].u);
      std::swap(v[2].u, v[3].u);
      b.quad->unlock();
    }
    b.device->beginScene();
    for (uint32_t value : {c.on, c.off}) {
      if (c.state == Filter) {
        b.device->setTextureStageState(0, gfx::StageState::MagFilter, value);
        b.device->setTextureStageState(0, gfx::StageState::MinFilter, value);
      } else {
        b.device->setRenderState(c.state, value);
      }
      b.device->drawPrimitiveVB(gfx::prim::TriangleStrip, b.quad.get(), 0, 4, 0);
    }
    b.device->endScene();
    EXPECT_EQ(b.device->stats().batches, c.batches) << c.what;
  }
}

// Draws that went out together before their states were reduced still do, with the reductions
// they share: a texture met one for one beside the same texture half a pixel off, each drawn as
// it would be alone.
TEST(Gfx, SmallDrawsThatDifferOnlyInWhatWasLeftOutStillShareABatch) {
  Bench b;
  auto texture = makeTexture(b, opaqueTexels);
  b.device->setTexture(0, texture.get());
  b.device->setTextureStageState(0, gfx::StageState::MagFilter, gfx::filter::Linear);
  b.device->setTextureStageState(0, gfx::StageState::MinFilter, gfx::filter::Linear);
  b.device->beginScene();
  placeTexels(b.quad.get(), 4, 4, 0xFFFFFFFF);
  b.device->drawPrimitiveVB(gfx::prim::TriangleStrip, b.quad.get(), 0, 4, 0);
  placeTexels(b.quad.get(), 20.5f, 4, 0xFFFFFFFF);
  b.device->drawPrimitiveVB(gfx::prim::TriangleStrip, b.quad.get(), 0, 4, 0);
  b.device->endScene();
  EXPECT_EQ(b.device->stats().batches, 1u);
  EXPECT_EQ(b.pixel(4 + 3, 4 + 5), opaqueTexels(3, 5) & 0x00FFFFFF) << "exactly the texel";
  // Half a pixel off, a pixel takes half of each of two texels side by side.
  const uint32_t left = opaqueTexels(2, 5), right = opaqueTexels(3, 5);
  const uint32_t red = (((left >> 16) & 0xFF) + ((right >> 16) & 0xFF) + 1) / 2;
  EXPECT_EQ((b.pixel(20 + 3, 4 + 5) >> 16) & 0xFF, red);
}

// Draws that came with different states and share a batch because nothing of the difference shows
// keep their own states when a later draw joins: an unblended translucent draw stays unblended.
TEST(Gfx, ADrawThatJoinedWithOtherStatesKeepsItsOwnWhenTheBatchGrows) {
  Bench b;
  b.device->setRenderState(gfx::RenderState::SrcBlend, gfx::blend::SrcAlpha);
  b.device->setRenderState(gfx::RenderState::DestBlend, gfx::blend::InvSrcAlpha);
  b.device->beginScene();
  b.device->setRenderState(gfx::RenderState::AlphaBlendEnable, 1);
  placeRect(b.quad.get(), 0, 0, 8, 8, 0xFF00FF00);  // opaque: its blending goes
  b.device->drawPrimitiveVB(gfx::prim::TriangleStrip, b.quad.get(), 0, 4, 0);
  b.device->setRenderState(gfx::RenderState::AlphaBlendEnable, 0);
  placeRect(b.quad.get(), 16, 0, 8, 8, 0x80FF0000);  // written as it is, not blended
  b.device->drawPrimitiveVB(gfx::prim::TriangleStrip, b.quad.get(), 0, 4, 0);
  b.device->setRenderState(gfx::RenderState::AlphaBlendEnable, 1);
  placeRect(b.quad.get(), 32, 0, 8, 8, 0x800000FF);  // blended over black
  b.device->drawPrimitiveVB(gfx::prim::TriangleStrip, b.quad.get(), 0, 4, 0);
  b.device->endScene();
  EXPECT_EQ(b.pixel(4, 4), 0x0000FF00u);
  EXPECT_EQ(b.pixel(20, 4), 0x00FF0000u);
  EXPECT_EQ(b.pixel(36, 4), 0x00000080u);
}

// A draw that reaches no pixel goes nowhere and keeps the draws around it together; the pixels
// counted are those the draws cover.
TEST(Gfx, ADrawThatShowsNothingIsDroppedAndThePixelsDrawnAreCounted) {
  Bench b;
  b.device->beginScene();
  placeRect(b.quad.get(), 0, 0, 16, 32, 0xFFFF0000);
  b.device->drawPrimitiveVB(gfx::prim::TriangleStrip, b.quad.get(), 0, 4, 0);
  placeRect(b.quad.get(), 64, 0, 16, 32, 0xFFFF0000);  // right of the screen
  b.device->setRenderState(gfx::RenderState::AlphaTestEnable, 1);
  b.device->drawPrimitiveVB(gfx::prim::TriangleStrip, b.quad.get(), 0, 4, 0);
  b.device->setRenderState(gfx::RenderState::AlphaTestEnable, 0);
  placeRect(b.quad.get(), 56, 0, 16, 32, 0xFF00FF00);  // half of it on the screen
  b.device->drawPrimitiveVB(gfx::prim::TriangleStrip, b.quad.get(), 0, 4, 0);
  b.device->endScene();
  EXPECT_EQ(b.device->stats().draws, 3u);
  EXPECT_EQ(b.device->stats().batches, 1u);
  EXPECT_EQ(b.device->stats().fragments, 16u * 32u + 8u * 32u);
  EXPECT_EQ(b.pixel(60, 16), 0x0000FF00u);
  EXPECT_EQ(b.pixel(40, 16), 0x00000000u);
}

// A texture may change, or go, while draws that read it wait to be rasterised: each draw shows
// the texels it was drawn with.
TEST(Gfx, AWaitingDrawKeepsTheTexelsItWasDrawnWith) {
  Bench b;
  auto texture = makeTexture(b, opaqueTexels);
  b.device->setTexture(0, texture.get());
  b.device->beginScene();
  placeTexels(b.quad.get(), 4, 4, 0xFFFFFFFF);
  b.device->drawPrimitiveVB(gfx::prim::TriangleStrip, b.quad.get(), 0, 4, 0);
  b.device->flush();
  const gfx::Rect corner{0, 0, 1, 1};
  texture->fill(&corner, 0xFF0000FF);
  placeTexels(b.quad.get(), 20, 4, 0xFFFFFFFF);
  b.device->drawPrimitiveVB(gfx::prim::TriangleStrip, b.quad.get(), 0, 4, 0);
  b.device->endScene();
  auto other = makeTexture(b, oneTranslucentTexel);
  b.device->setTexture(0, other.get());
  b.device->beginScene();
  placeTexels(b.quad.get(), 36, 4, 0xFFFFFFFF);
  b.device->drawPrimitiveVB(gfx::prim::TriangleStrip, b.quad.get(), 0, 4, 0);
  b.device->endScene();
  b.device->setTexture(0, nullptr);
  other.reset();
  EXPECT_EQ(b.pixel(4, 4), opaqueTexels(0, 0) & 0x00FFFFFF);
  EXPECT_EQ(b.pixel(20, 4), 0x000000FFu);
  EXPECT_EQ(b.pixel(36 + 1, 4 + 2), opaqueTexels(1, 2) & 0x00FFFFFF);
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
