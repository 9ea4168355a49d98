// What the window shows after a present, read from the X server itself: the back buffer 1:1 while
// the window has its size (drawn into directly), scaled when it has another, and each change
// between the two from the first frame after it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>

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
