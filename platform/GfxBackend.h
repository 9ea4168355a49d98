// Inside the display layer: what a back end (OpenGL on a window, or memory) gives the device.
// The device hands it batches whose states are already resolved: stage 0 reduced to "texture
// times vertex colour" per channel, the world transform applied, strips and fans made lists.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Gfx.h"

namespace plat::gfx::detail {

struct DrawState {
  const Texture* texture = nullptr;  // null: no texture (or none that the stage reads)
  bool colourFromTexture = false;    // colour = texture x vertex colour, else the vertex colour
  bool alphaFromTexture = false;
  bool lines = false;  // line list, else triangle list
  bool blend = false;
  uint32_t srcBlend = blend::SrcAlpha, destBlend = blend::InvSrcAlpha;
  bool alphaTest = false;
  uint32_t alphaFunc = cmp::Always, alphaRef = 0;
  uint32_t cullMode = cull::Ccw;
  uint32_t magFilter = filter::Point, minFilter = filter::Point;
  uint32_t addressU = address::Wrap, addressV = address::Wrap;
  bool dither = false;
  math::Mat4 view, projection;
  Viewport viewport;
  Rect bounds;  // where the batch may draw; not a state: merged draws widen it

  bool sameAs(const DrawState& o) const;
};

// A render target: the back buffer's pixels.
class Target {
 public:
  Target(int32_t width, int32_t height) : width(width), height(height) {}
  virtual ~Target() = default;
  virtual void clear(const Rect& rect, uint32_t argb) = 0;
  virtual void draw(const DrawState& state, const Vertex* vertices, size_t count) = 0;
  // The rectangle's pixels as 32-bit ARGB words, rows from its top; the rectangle lies inside.
  virtual void read(const Rect& rect, uint32_t* argb) = 0;
  virtual void write(const Rect& rect, const uint32_t* argb) = 0;
  // Shows the target in the window: scaled to fit and letterboxed in full screen. Returns the
  // pixels it drew to do so (none when the window already holds the picture).
  virtual uint64_t present(Window* window, bool fullScreen, bool vsync) = 0;

  const int32_t width, height;
};

// The back end's copy of a texture.
class TextureStore {
 public:
  virtual ~TextureStore() = default;
  // The texture's memory copy changed inside the rectangle.
  virtual void upload(const Texture& texture, const Rect& changed) = 0;
  virtual void lose() {}
  virtual void restore(const Texture& texture) { upload(texture, {0, 0, texture.width(), texture.height()}); }
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::unique_ptr<Target> createTarget(int32_t width, int32_t height) = 0;
  virtual std::unique_ptr<TextureStore> createTextureStore(const Texture& texture) = 0;
  virtual std::vector<DisplayMode> modes() = 0;
  virtual void describe(std::string* description, std::string* driver) = 0;
  virtual int32_t maxTextureSize() const = 0;
  // Takes or leaves the desktop-sized full-screen window.
  virtual void setFullScreen(Window* window, bool fullScreen) = 0;
  virtual bool hasGamma() const = 0;
  virtual Result setGammaRamp(const uint16_t r[256], const uint16_t g[256], const uint16_t b[256]) = 0;
  // The window's drawable size, for letterboxing; 0 without a window.
  virtual void drawableSize(int32_t* width, int32_t* height) const = 0;
};

std::unique_ptr<Backend> createMemoryBackend();
// Null when the window has no OpenGL context to give (the caller falls back or fails).
std::unique_ptr<Backend> createGlBackend(Window* window, std::string* error);

// Where a target of w x h lies in a drawable of dw x dh: scaled to fit, centred.
Rect letterbox(int32_t w, int32_t h, int32_t dw, int32_t dh);

// Raw pixels of a format to and from 0xAARRGGBB; a short channel widens by repeating its bits, a
// missing alpha reads as opaque.
class PixelCodec {
 public:
  explicit PixelCodec(const PixelFormat& pf);
  uint32_t toArgb(uint32_t raw) const;
  uint32_t fromArgb(uint32_t argb) const;

 private:
  struct Channel {
    uint32_t mask = 0;
    int shift = 0, bits = 0;
  };
  Channel channels[4];  // alpha, red, green, blue
};

// The capability reports of our display and device.
std::vector<CapsField> displayCapsRecord(uint32_t vidMemTotal, uint32_t vidMemFree);
std::vector<CapsField> deviceCapsRecord(int32_t maxTextureSize);

// Samples and blends as the old 8-bit pipelines did; shared by the memory back end's rasteriser.
inline uint32_t mul8(uint32_t a, uint32_t b) {
  uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

}  // namespace plat::gfx::detail
