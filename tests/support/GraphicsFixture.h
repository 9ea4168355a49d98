// Drawing in tests: images written for the texture loader, the back buffer read back, and colours
// compared with the small tolerance that two rasterisers' rounding needs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/TestEngine.h"

class Context;
class KivBase;
class Renderable;
class Skin;
class Texture;

// A 32-bit TGA of w x h whose pixel (x, y) (rows from the top) is pixel(x, y) as 0xAARRGGBB.
void writeImage(const std::string& path, int w, int h, const std::function<uint32_t(int x, int y)>& pixel);

struct SkinRect {
  int left, top, width, height;
};
// The skin description beside an image ("<image>.ini").
void writeSkins(const std::string& imagePath, const std::vector<SkinRect>& skins);

// The back buffer as 0xAARRGGBB, rows from the top.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels.at(static_cast<size_t>(y) * width + x); }
};
Picture readBackBuffer();

// The image written by writeImage (and its skins, when given), loaded as a texture.
std::unique_ptr<Texture> loadTexture(const std::string& name, int w, int h,
                                     const std::function<uint32_t(int x, int y)>& pixel,
                                     const std::vector<SkinRect>& skins = {}, uint32_t flags = 0);
// A renderable of the skin at (x, y) in the context or other object (which owns it).
Renderable* addSprite(KivBase& scene, Skin* skin, float x, float y, uint32_t colour = 0xFFFFFFFF);

// The back-buffer pixel whose top-left corner lies at the logical point (x, y) of the default
// camera (the screen's centre at the origin, y up).
inline int column(float x) {
  return static_cast<int>(x) + 400;
}
inline int row(float y) {
  return 300 - static_cast<int>(y);
}

// Clears the back buffer to the colour and draws the context's frame once, inside a scene.
void drawFrame(Context& scene, uint32_t background);
// The same, then the drawing inside a scene under the context's camera; what the back buffer holds.
Picture drawWith(Context& scene, uint32_t background, const std::function<void()>& drawing);
// Only the drawing, on the back buffer cleared to the colour, under the context's camera.
Picture drawAlone(Context& scene, uint32_t background, const std::function<void()>& drawing);

// Colours that differ by at most `tolerance` in each channel.
struct Colour {
  uint32_t argb;
};
bool sameColour(uint32_t a, uint32_t b, int tolerance = 3);
std::ostream& operator<<(std::ostream& os, Colour c);

// "expected at (x, y)" checks with readable failures.
#define EXPECT_PIXEL(picture, x, y, expected)                                                             \
  EXPECT_TRUE(sameColour((picture).at(x, y), expected))                                                   \
      << "at (" << (x) << ", " << (y) << "): " << Colour{(picture).at(x, y)} << ", expected " << Colour { \
    expected                                                                                              \
  }

// The engine settings of the scene tests: a window of 800 x 600, nothing else changed.
extern const char* const kWindowedConfig;
