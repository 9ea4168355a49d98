// What the window shows after a present, read from the X server itself: the back buffer 1:1 while
// the window has its size (drawn into directly), scaled when it has another, and each change
// between the two from the first frame after it. And the draws around them: the device sends a
// draw's states only where they differ from what it sent last, so whatever else sets GL state in
// between must leave the next draw as a fresh context would draw it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "engine/core/Kiv.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/Surface.h"
#include "platform/App.h"
#include "platform/Gfx.h"
#include "support/GraphicsFixture.h"
#include "support/Poll.h"
#include "support/TestEngine.h"

// Last: the X headers define names (None, Always, Bool) that the others use for their own.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace gfx = plat::gfx;

SDL_Window* sdlWindow() {
  return static_cast<SDL_Window*>(plat::mainWindow()->nativeHandle());
}

// The window's pixel at (x, y) as the X server holds it, 0x00RRGGBB.
uint32_t shownPixel(int x, int y) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(sdlWindow(), &info) || info.subsystem != SDL_SYSWM_X11) return 0xDEADBEEF;
  // The same connection the swap went out on: everything it sent is done before the image is read.
  XSync(info.info.x11.display, False);
  XImage* image = XGetImage(info.info.x11.display, info.info.x11.window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return 0xDEADBEEF;
  uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel;
}

gfx::Device* device() {
  return kiv->pKivGraphics->dxDevice.get();
}

// A frame of one colour with a rectangle of another.
void drawFrame(uint32_t background, const gfx::Rect& box, uint32_t boxColour) {
  device()->clear(0, nullptr, gfx::clearFlags::Target, background, 1.0f, 0);
  device()->clear(1, &box, gfx::clearFlags::Target, boxColour, 1.0f, 0);
}

// True once the X server has given the window its new size.
bool resizeWindow(int w, int h) {
  SDL_SetWindowSize(sdlWindow(), w, h);
  return pollUntil(
      [&] {
        int dw = 0, dh = 0;
        SDL_PumpEvents();
        SDL_GL_GetDrawableSize(sdlWindow(), &dw, &dh);
        return dw == w && dh == h;
      },
      kPatienceSeconds, std::chrono::milliseconds(5));
}

constexpr gfx::Rect kBox{100, 100, 200, 150};

}  // namespace

TEST(GlPresent, AWindowOfTheBackBuffersSizeShowsEveryFrameAsDrawnAndReadsItBack) {
  TestEngine engine(kWindowedConfig);
  ASSERT_TRUE(resizeWindow(800, 600));
  // The first frame goes through the copy, the later ones straight into the window.
  for (uint32_t background : {0xFF800000u, 0xFF008000u, 0xFF000080u}) {
    drawFrame(background, kBox, 0xFFFFFF00);
    EXPECT_EQ(readBackBuffer().at(150, 120) & 0xFFFFFF, 0xFFFF00u);
    kiv->pKivGraphics->present();
    EXPECT_EQ(shownPixel(150, 120), 0xFFFF00u);
    EXPECT_EQ(shownPixel(50, 50), background & 0xFFFFFF);
    EXPECT_EQ(shownPixel(799, 599), background & 0xFFFFFF);
    EXPECT_EQ(shownPixel(199, 149), 0xFFFF00u) << "the box's last pixel";
    EXPECT_EQ(shownPixel(200, 150), background & 0xFFFFFF) << "just outside the box";
  }
}

TEST(GlPresent, PixelsWrittenThroughALockShowWhereTheyWereWritten) {
  TestEngine engine(kWindowedConfig);
  ASSERT_TRUE(resizeWindow(800, 600));
  for (int frame = 0; frame < 2; ++frame) {
    drawFrame(0xFF000000, kBox, 0xFF0000FF);
    Surface* back = kiv->pKivGraphics->pBackSurface;
    gfx::Rect rect{300, 200, 310, 204};
    gfx::SurfaceDesc desc;
    ASSERT_EQ(back->dxSurf->lock(&desc, &rect), plat::kOk);
    for (uint32_t y = 0; y < desc.height; ++y)
      for (uint32_t x = 0; x < desc.width; ++x)
        std::memcpy(static_cast<uint8_t*>(desc.surface) + y * desc.pitch + x * 4, "\x00\xFF\x00\xFF", 4);
    back->dxSurf->unlock();
    Picture read = readBackBuffer();
    EXPECT_EQ(read.at(305, 202) & 0xFFFFFF, 0x00FF00u) << frame;
    EXPECT_EQ(read.at(150, 120) & 0xFFFFFF, 0x0000FFu) << frame;
    kiv->pKivGraphics->present();
    EXPECT_EQ(shownPixel(300, 200), 0x00FF00u) << frame;
    EXPECT_EQ(shownPixel(309, 203), 0x00FF00u) << frame;
    EXPECT_EQ(shownPixel(310, 204), 0x000000u) << frame;
    EXPECT_EQ(shownPixel(150, 120), 0x0000FFu) << frame;
  }
}

TEST(GlPresent, AWindowOfAnotherSizeShowsTheFramesScaledFromTheFirstAfterTheChange) {
  TestEngine engine(kWindowedConfig);
  ASSERT_TRUE(resizeWindow(800, 600));
  drawFrame(0xFF000000, {0, 0, 400, 600}, 0xFFFF0000);
  kiv->pKivGraphics->present();
  drawFrame(0xFF000000, {0, 0, 400, 600}, 0xFFFF0000);
  kiv->pKivGraphics->present();
  // The window shrinks between frames, as its events come: the next frame is shown whole, scaled.
  ASSERT_TRUE(resizeWindow(400, 300));
  drawFrame(0xFF0000FF, {0, 0, 400, 600}, 0xFFFF0000);
  kiv->pKivGraphics->present();
  EXPECT_EQ(shownPixel(100, 150), 0xFF0000u);
  EXPECT_EQ(shownPixel(300, 150), 0x0000FFu);
  EXPECT_EQ(shownPixel(399, 299), 0x0000FFu);
  drawFrame(0xFF00FF00, {0, 0, 400, 600}, 0xFFFF0000);
  kiv->pKivGraphics->present();
  EXPECT_EQ(shownPixel(100, 150), 0xFF0000u);
  EXPECT_EQ(shownPixel(300, 150), 0x00FF00u);
  // Back to the back buffer's size: 1:1 again.
  ASSERT_TRUE(resizeWindow(800, 600));
  for (int frame = 0; frame < 2; ++frame) {
    drawFrame(0xFF000000, kBox, 0xFFFFFFFF);
    kiv->pKivGraphics->present();
    EXPECT_EQ(shownPixel(100, 100), 0xFFFFFFu) << frame;
    EXPECT_EQ(shownPixel(99, 99), 0x000000u) << frame;
    EXPECT_EQ(shownPixel(600, 400), 0x000000u) << frame;
  }
}

// Scaled, only what changed since the last present is drawn into the window again; the window
// still shows every frame whole.
TEST(GlPresent, AScaledWindowShowsEachFrameWholeWhileOnlyWhatChangedIsDrawnAgain) {
  TestEngine engine(kWindowedConfig);
  resizeWindow(400, 300);
  drawFrame(0xFF0000FF, {0, 0, 200, 200}, 0xFFFF0000);
  kiv->pKivGraphics->present();
  EXPECT_EQ(shownPixel(50, 50), 0xFF0000u);
  EXPECT_EQ(shownPixel(300, 200), 0x0000FFu);
  const gfx::Rect box{600, 400, 640, 440};
  device()->clear(1, &box, gfx::clearFlags::Target, 0xFF00FF00, 1.0f, 0);
  const uint64_t before = device()->stats().fragments;
  kiv->pKivGraphics->present();
  EXPECT_LT(device()->stats().fragments - before, 40u * 40u) << "the box alone, scaled, with its edge";
  EXPECT_EQ(shownPixel(310, 210), 0x00FF00u);
  EXPECT_EQ(shownPixel(50, 50), 0xFF0000u);
  EXPECT_EQ(shownPixel(200, 150), 0x0000FFu);
  // Nothing changed: nothing is drawn, and the window keeps the picture.
  const uint64_t still = device()->stats().fragments;
  kiv->pKivGraphics->present();
  EXPECT_EQ(device()->stats().fragments, still);
  EXPECT_EQ(shownPixel(310, 210), 0x00FF00u);
  EXPECT_EQ(shownPixel(50, 50), 0xFF0000u);
}

// Whatever spoils the window (another window over it, a window manager) comes as a window event:
// the next present shows the whole picture again, changed or not.
TEST(GlPresent, AWindowSpoiltFromOutsideShowsTheWholePictureAgain) {
  TestEngine engine(kWindowedConfig);
  resizeWindow(400, 300);
  drawFrame(0xFF0000FF, {0, 0, 200, 200}, 0xFFFF0000);
  kiv->pKivGraphics->present();
  kiv->pKivGraphics->present();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(sdlWindow(), &info) && info.subsystem == SDL_SYSWM_X11);
  Display* x = info.info.x11.display;
  GC gc = XCreateGC(x, info.info.x11.window, 0, nullptr);
  XSetForeground(x, gc, 0xFFFF00);
  XFillRectangle(x, info.info.x11.window, gc, 0, 0, 400, 300);
  XFreeGC(x, gc);
  XSync(x, False);
  ASSERT_EQ(shownPixel(50, 50), 0xFFFF00u);
  SDL_Event exposed{};
  exposed.type = SDL_WINDOWEVENT;
  exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
  exposed.window.windowID = SDL_GetWindowID(sdlWindow());
  SDL_PushEvent(&exposed);
  kiv->pKivGraphics->present();
  EXPECT_EQ(shownPixel(50, 50), 0xFF0000u);
  EXPECT_EQ(shownPixel(300, 200), 0x0000FFu);
}

namespace {

// Two triangles with every state the device sends set away from GL's defaults: a viewport of their
// own, both matrices, source-over blending, an alpha test, culling, dithering, a texture modulated
// by the vertex colours, filtered linearly and clamped. The first triangle is clockwise on screen
// and drawn; the second, counter-clockwise, is culled.
class StatefulDraw {
 public:
  StatefulDraw() {
    int32_t w = 64, h = 64;
    gfx::SurfaceFormat format = gfx::kFormatA8R8G8B8;
    EXPECT_EQ(gfx::createTexture(device(), 0, &w, &h, &format, &texture), plat::kOk);
    gfx::SurfaceDesc d;
    EXPECT_EQ(texture->lock(&d), plat::kOk);
    for (uint32_t y = 0; y < 64; ++y)
      for (uint32_t x = 0; x < 64; ++x)
        static_cast<uint32_t*>(d.surface)[y * (d.pitch / 4) + x] =
            (x * 4) << 24 | (y * 4) << 16 | (255 - y * 4) << 8 | 0x80;
    texture->unlock();
    EXPECT_EQ(kiv->pKivGraphics->dxD3D->createVertexBuffer(6, gfx::kVertexFormat, 0, &triangles), plat::kOk);
    gfx::Vertex* v = nullptr;
    triangles->lock(true, &v);
    const gfx::Vertex topLeft{-1, 1, 0.5f, 0xFFFFFFFF, -0.25f, -0.25f},
        topRight{1, 1, 0.5f, 0xC0FF8040, 1.25f, -0.25f}, bottomLeft{-1, -1, 0.5f, 0xFF40C0FF, -0.25f, 1.25f},
        bottomRight{1, -1, 0.5f, 0xE0FFFFFF, 1.25f, 1.25f};
    const gfx::Vertex list[6] = {topLeft, topRight, bottomLeft, bottomRight, topRight, bottomLeft};
    std::memcpy(v, list, sizeof list);
    triangles->unlock();
  }

  // The back buffer cleared, the triangles drawn with every state set again, as a frame sets them.
  Picture draw() {
    gfx::Device* d = device();
    d->setViewport({0, 0, 800, 600, 0.0f, 1.0f});
    d->clear(0, nullptr, gfx::clearFlags::Target, kBackground, 1.0f, 0);
    d->setViewport({100, 50, 500, 400, 0.0f, 1.0f});
    d->setTransform(gfx::TransformType::World, plat::math::identity());
    d->setTransform(gfx::TransformType::View, plat::math::translation(0.1f, -0.2f, 0.0f));
    d->setTransform(gfx::TransformType::Projection, plat::math::scaling(0.8f, 0.9f, 1.0f));
    const std::pair<gfx::RenderState, uint32_t> states[] = {
        {gfx::RenderState::AlphaBlendEnable, 1},
        {gfx::RenderState::SrcBlend, gfx::blend::SrcAlpha},
        {gfx::RenderState::DestBlend, gfx::blend::InvSrcAlpha},
        {gfx::RenderState::AlphaTestEnable, 1},
        {gfx::RenderState::AlphaFunc, gfx::cmp::Greater},
        {gfx::RenderState::AlphaRef, 0x30},
        {gfx::RenderState::CullMode, gfx::cull::Ccw},
        {gfx::RenderState::DitherEnable, 1}};
    for (const auto& [state, value] : states) d->setRenderState(state, value);
    const std::pair<gfx::StageState, uint32_t> stage[] = {
        {gfx::StageState::ColorOp, gfx::top::Modulate},    {gfx::StageState::ColorArg1, gfx::ta::Texture},
        {gfx::StageState::ColorArg2, gfx::ta::Diffuse},    {gfx::StageState::AlphaOp, gfx::top::Modulate},
        {gfx::StageState::AlphaArg1, gfx::ta::Texture},    {gfx::StageState::AlphaArg2, gfx::ta::Diffuse},
        {gfx::StageState::MagFilter, gfx::filter::Linear}, {gfx::StageState::MinFilter, gfx::filter::Linear},
        {gfx::StageState::AddressU, gfx::address::Clamp},  {gfx::StageState::AddressV, gfx::address::Clamp}};
    for (const auto& [state, value] : stage) d->setTextureStageState(0, state, value);
    d->setTexture(0, texture.get());
    d->beginScene();
    EXPECT_EQ(d->drawPrimitiveVB(gfx::prim::TriangleList, triangles.get(), 0, 6, 0), plat::kOk);
    d->endScene();
    d->setTexture(0, nullptr);
    return readBackBuffer();
  }

  static constexpr uint32_t kBackground = 0xFF204060;
  std::unique_ptr<gfx::Texture> texture;
  std::unique_ptr<gfx::VertexBuffer> triangles;
};

// Where two pictures differ by more than the window's rounding, which differs from the framebuffer
// object's by a step here and there: for a failure's message.
std::string differences(const Picture& a, const Picture& b) {
  size_t count = 0, first = 0;
  for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
    if (!sameColour(a.pixels[i], b.pixels[i], 1) && count++ == 0) first = i;
  if (count == 0) return "none";
  std::ostringstream text;
  text << count << " pixels, the first at (" << first % a.width << ", " << first / a.width
       << "): " << Colour{a.pixels[first]} << " where " << Colour{b.pixels[first]} << " was drawn";
  return text.str();
}

}  // namespace

TEST(GlSentState, ADrawAfterAnythingElseSetGlStateDrawsAsInAFreshContext) {
  // The first draw of a context sends every state; the picture it makes is the one to keep.
  Picture fresh;
  {
    TestEngine engine(kWindowedConfig);
    ASSERT_TRUE(resizeWindow(800, 600));
    StatefulDraw quad;
    fresh = quad.draw();
  }
  // It drew: the kept triangle, its left edge dropped by the alpha test, and the culled one not.
  EXPECT_EQ(fresh.at(120, 100), StatefulDraw::kBackground) << "alpha test";
  EXPECT_NE(fresh.at(300, 150), StatefulDraw::kBackground) << "the clockwise triangle";
  EXPECT_EQ(fresh.at(500, 350), StatefulDraw::kBackground) << "the culled triangle";
  EXPECT_EQ(fresh.at(50, 30), StatefulDraw::kBackground) << "outside the viewport";

  // Another context on the same window: it knows nothing of what the last one was sent.
  TestEngine engine(kWindowedConfig);
  StatefulDraw quad;
  Picture again = quad.draw();
  EXPECT_EQ(differences(again, fresh), "none") << "a new context";

  auto writePixels = [] {
    gfx::Surface* back = kiv->pKivGraphics->pBackSurface->dxSurf.get();
    gfx::Rect rect{700, 10, 704, 12};
    gfx::SurfaceDesc desc;
    ASSERT_EQ(back->lock(&desc, &rect), plat::kOk);
    std::memset(desc.surface, 0x7F, static_cast<size_t>(desc.pitch) * desc.height);
    back->unlock();
  };
  const std::pair<const char*, std::function<void()>> between[] = {
      // Into the framebuffer object's texture: it is bound for the upload.
      {"pixels written through a lock into the framebuffer object", writePixels},
      // The first present draws the picture into the window with states of its own.
      {"the first present", [] { kiv->pKivGraphics->present(); }},
      // Drawn into the window: its own fragment states off.
      {"pixels written through a lock into the window", writePixels},
      {"a present of a window drawn into", [] { kiv->pKivGraphics->present(); }},
      // The next draw finds the window of another size and carries the frame over.
      {"a window of another size", [] { ASSERT_TRUE(resizeWindow(400, 300)); }},
      {"a scaled present", [] { kiv->pKivGraphics->present(); }},
      // Through the window system's copy of a part.
      {"a scaled present of a part",
       [] {
         device()->clear(1, &kBox, gfx::clearFlags::Target, 0xFF00FF00, 1.0f, 0);
         kiv->pKivGraphics->present();
       }},
      // As after a loss of the display: the new target binds a texture and a framebuffer of its own.
      {"the back buffer and the device made again",
       [] {
         kiv->pKivGraphics->release();
         kiv->pKivGraphics->allocateDXobjects();
       }},
      {"the window's size again",
       [] {
         ASSERT_TRUE(resizeWindow(800, 600));
         kiv->pKivGraphics->present();
       }},
  };
  for (const auto& [what, change] : between) {
    change();
    EXPECT_EQ(differences(quad.draw(), fresh), "none") << "after " << what;
  }
}
