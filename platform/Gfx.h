// The display and the 3-D device, shaped like the calls the engine makes of the old display and 3-D
// interfaces: a display object with its modes, surfaces and cooperative level; a 3-D device with
// render states, texture stage 0, transforms, clears, scenes and vertex-buffer draws; textures and
// vertex buffers. Numbers of states and values are those of the old interfaces, so the engine's
// state tables read as they stand.
//
// Two back ends: an SDL window with an OpenGL (fixed-function) context, the back buffer a
// framebuffer of the requested size shown scaled and letterboxed; and a windowless one (PLAT_VIDEO=null,
// or when there is no window) that draws into memory with a small software rasteriser. Both get
// the same draws: the device merges consecutive draws that share every state into one batch,
// with the world transform applied on the processor.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Result.h"

namespace plat {
class Window;
}

namespace plat::gfx {

namespace detail {
class Backend;
class Target;
class TextureStore;
struct DrawState;
struct DrawShape;
}  // namespace detail

struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

struct DisplayMode {
  int32_t width = 0, height = 0, bpp = 0;
};

// The device kinds of the old interface, numbered as the configuration numbers them.
enum class DeviceKind : int32_t { TnLHal = 0, Hal = 1, Mmx = 2, Rgb = 3 };

// Surface formats, numbered as the old utility library numbered them.
enum SurfaceFormat : int32_t {
  kFormatUnknown = 0,
  kFormatR8G8B8 = 1,
  kFormatA8R8G8B8 = 2,
  kFormatX8R8G8B8 = 3,
  kFormatR5G6B5 = 4,
  kFormatX1R5G5B5 = 5,
  kFormatA1R5G5B5 = 8,
  kFormatX4R4G4B4 = 9,
  kFormatA4R4G4B4 = 10,
};

struct PixelFormat {
  uint32_t bitCount = 0;
  uint32_t rMask = 0, gMask = 0, bMask = 0, aMask = 0;
};
PixelFormat pixelFormatOf(SurfaceFormat format);
// The format number of a pixel format; kFormatUnknown when it is none of ours.
SurfaceFormat formatOf(const PixelFormat& pf);

struct ColourKey {
  uint32_t low = 0, high = 0;
};

// Which fields of a SurfaceDesc hold something.
namespace descFlags {
enum : uint32_t {
  Caps = 1u << 0,
  Width = 1u << 1,
  Height = 1u << 2,
  Pitch = 1u << 3,
  BackBufferCount = 1u << 4,
  PixelFormat = 1u << 5,
  MipMapCount = 1u << 6,
  RefreshRate = 1u << 7,
  LinearSize = 1u << 8,
  CkDestOverlay = 1u << 9,
  CkDestBlt = 1u << 10,
  CkSrcOverlay = 1u << 11,
  CkSrcBlt = 1u << 12,
  AlphaBitDepth = 1u << 13,
  TextureStage = 1u << 14,
};
}

// Surface capabilities (the first caps word), in the order the surface report lists them.
namespace surfaceCaps {
enum : uint32_t {
  ThreeDDevice = 1u << 0,
  Alpha = 1u << 1,
  BackBuffer = 1u << 2,
  Complex = 1u << 3,
  Flip = 1u << 4,
  FrontBuffer = 1u << 5,
  HwCodec = 1u << 6,
  LiveVideo = 1u << 7,
  LocalVidMem = 1u << 8,
  MipMap = 1u << 9,
  ModeX = 1u << 10,
  NonLocalVidMem = 1u << 11,
  OffscreenPlain = 1u << 12,
  Overlay = 1u << 13,
  OwnDc = 1u << 14,
  Palette = 1u << 15,
  PrimarySurface = 1u << 16,
  StandardVgaMode = 1u << 17,
  SystemMemory = 1u << 18,
  Texture = 1u << 19,
  VideoMemory = 1u << 20,
  VideoPort = 1u << 21,
  Visible = 1u << 22,
  WriteOnly = 1u << 23,
  ZBuffer = 1u << 24,
};
}

// The second caps word.
namespace surfaceCaps2 {
enum : uint32_t {
  CubeMap = 1u << 0,
  CubeMapPositiveX = 1u << 1,
  CubeMapNegativeX = 1u << 2,
  CubeMapPositiveY = 1u << 3,
  CubeMapNegativeY = 1u << 4,
  CubeMapPositiveZ = 1u << 5,
  CubeMapNegativeZ = 1u << 6,
  CubeMapAllFaces = CubeMapPositiveX | CubeMapNegativeX | CubeMapPositiveY | CubeMapNegativeY |
                    CubeMapPositiveZ | CubeMapNegativeZ,
  D3DTextureManage = 1u << 7,
  DoNotPersist = 1u << 8,
  HardwareDeinterlace = 1u << 9,
  HintAntialiasing = 1u << 10,
  HintDynamic = 1u << 11,
  HintStatic = 1u << 12,
  MipMapSubLevel = 1u << 13,
  Opaque = 1u << 14,
  StereoSurfaceLeft = 1u << 15,
  TextureManage = 1u << 16,
};
}

// What the old surface description held. `surface` and `pitch` are set by a lock.
struct SurfaceDesc {
  uint32_t flags = 0;
  uint32_t width = 0, height = 0;
  int32_t pitch = 0;
  uint32_t linearSize = 0;
  uint32_t backBufferCount = 0;
  uint32_t mipMapCount = 0;
  uint32_t refreshRate = 0;
  uint32_t alphaBitDepth = 0;
  uint32_t reserved = 0;
  void* surface = nullptr;
  ColourKey ckDestOverlay;
  uint32_t emptyFaceColour = 0;
  ColourKey ckDestBlt, ckSrcOverlay, ckSrcBlt;
  PixelFormat pixelFormat;
  uint32_t caps = 0, caps2 = 0;
  uint32_t textureStage = 0;
};

// One line of a capability report: a set of flags with their names, a count, a real or a
// hexadecimal value.
struct CapsFlag {
  uint32_t bit;
  const char* name;
};
struct CapsField {
  enum Kind { Flags, Count, Real, Hex };
  const char* label;
  Kind kind;
  uint32_t value;
  double real;
  std::vector<CapsFlag> names;  // Flags only
};

// Render states, stage states and their values, numbered as the old 3-D interface numbered them.
enum class RenderState : uint32_t {
  Lighting,
  DitherEnable,
  AlphaBlendEnable,
  SrcBlend,
  DestBlend,
  AlphaRef,
  AlphaTestEnable,
  AlphaFunc,
  CullMode,
  TextureFactor,
  ZEnable,
  Count_
};
enum class StageState : uint32_t {
  ColorOp,
  ColorArg1,
  ColorArg2,
  AlphaOp,
  AlphaArg1,
  AlphaArg2,
  AddressU,
  AddressV,
  MagFilter,
  MinFilter,
  Count_
};
enum class TransformType { World, View, Projection };

namespace blend {
enum : uint32_t {
  Zero = 1,
  One = 2,
  SrcColor = 3,
  InvSrcColor = 4,
  SrcAlpha = 5,
  InvSrcAlpha = 6,
  DestAlpha = 7,
  InvDestAlpha = 8,
  DestColor = 9,
  InvDestColor = 10,
  SrcAlphaSat = 11,
};
}
namespace cmp {
enum : uint32_t {
  Never = 1,
  Less = 2,
  Equal = 3,
  LessEqual = 4,
  Greater = 5,
  NotEqual = 6,
  GreaterEqual = 7,
  Always = 8
};
}
namespace cull {
enum : uint32_t { None = 1, Cw = 2, Ccw = 3 };
}
namespace top {
enum : uint32_t { Disable = 1, SelectArg1 = 2, SelectArg2 = 3, Modulate = 4 };
}
namespace ta {
enum : uint32_t { Diffuse = 0, Current = 1, Texture = 2, TFactor = 3 };
}
namespace address {
enum : uint32_t { Wrap = 1, Mirror = 2, Clamp = 3, Border = 4 };
}
namespace filter {
enum : uint32_t { Point = 1, Linear = 2 };
}
namespace prim {
enum : int32_t {
  PointList = 1,
  LineList = 2,
  LineStrip = 3,
  TriangleList = 4,
  TriangleStrip = 5,
  TriangleFan = 6
};
}
namespace clearFlags {
enum : uint32_t { Target = 1, ZBuffer = 2, Stencil = 4 };
}

// The vertex of every buffer: position, colour 0xAARRGGBB, texture coordinates (24 bytes).
struct Vertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};
static_assert(sizeof(Vertex) == 24);
constexpr uint32_t kVertexFormat = 0x142;  // position, diffuse colour, one texture-coordinate pair

namespace vbCaps {
enum : uint32_t { WriteOnly = 1u << 0, SystemMemory = 1u << 1 };
}

class Display;
class Device;

// The gamma ramp of the display; only in full screen.
class GammaControl {
 public:
  virtual ~GammaControl() = default;
  virtual Result setRamp(const uint16_t red[256], const uint16_t green[256], const uint16_t blue[256]) = 0;
};

// The clip list of a surface. Presentation always covers the window's client area, so it is kept
// and reported but changes nothing.
class Clipper {
 public:
  Result setWindow(Window* window);
  Result setClipList(const Rect& rect);
  const Rect& clipRect() const { return rect_; }

 private:
  Rect rect_;
};

// A surface of the display chain: the primary (a description that presents), or the back
// buffer that the device renders into.
class Surface {
 public:
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  Result getSurfaceDesc(SurfaceDesc* out) const;
  // The back buffer's pixels in its format, rows from the top: the whole surface, or the given
  // rectangle (cut to the surface), whose size the description then holds. Fails while the
  // display is lost.
  Result lock(SurfaceDesc* out, const Rect* rect = nullptr);
  Result unlock();  // writes back what changed
  // A colour fill with a raw pixel of the surface's format; null is the whole surface.
  Result fill(const Rect* rect, uint32_t rawPixel);
  Result setClipper(Clipper* clipper);
  // Full screen: the back buffer of a flipping primary.
  Result getAttachedBackBuffer(std::unique_ptr<Surface>* out);
  // Presents the attached back buffer (full screen).
  Result flip(bool noVSync);
  // Presents `source` into the window's client area (windowed).
  Result blitToWindow(Surface* source, Window* window);
  GammaControl* gammaControl();

  int32_t width() const { return static_cast<int32_t>(desc_.width); }
  int32_t height() const { return static_cast<int32_t>(desc_.height); }

 private:
  friend class Display;
  friend class Direct3D;
  friend class Device;
  Surface(Display* display, const SurfaceDesc& desc, bool primary);

  Display* display_;
  SurfaceDesc desc_;
  bool primary_;
  uint32_t epoch_;
  Clipper* clipper_ = nullptr;
  std::unique_ptr<detail::Target> target_;  // the back buffer's pixels
  Surface* attached_ = nullptr;             // a flipping primary's back buffer
  std::vector<uint8_t> lockCopy_, lockOriginal_;
  Rect lockRect_;
  bool locked_ = false;
};

// A texture: a copy in its own format in memory, mirrored to the device's memory when unlocked.
class Texture {
 public:
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  Result getSurfaceDesc(SurfaceDesc* out) const;
  Result lock(SurfaceDesc* out);
  Result unlock();
  Result fill(const Rect* rect, uint32_t rawPixel);
  // Copies a rectangle of another texture of the same format to (x, y), texel for texel.
  Result bltFast(int32_t x, int32_t y, const Texture& source, const Rect& sourceRect);

  SurfaceFormat format() const { return format_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  const uint8_t* pixels() const { return pixels_.data(); }
  int32_t pitch() const { return pitch_; }
  bool isLost() const { return lost_; }
  // Every texel's alpha is full: always so in a format without alpha.
  bool isOpaque() const;
  detail::TextureStore* store() const { return store_.get(); }

 private:
  friend Result createTexture(Device*, uint32_t, int32_t*, int32_t*, SurfaceFormat*,
                              std::unique_ptr<Texture>*);
  friend class Display;
  Texture(Display* display, int32_t width, int32_t height, SurfaceFormat format);
  // The memory copy changed inside the rectangle: the device's copy follows.
  void changed(const Rect& rect);
  bool opaqueInside(const Rect& rect) const;

  Display* display_;
  int32_t width_, height_;
  SurfaceFormat format_;
  int32_t pitch_;
  std::vector<uint8_t> pixels_;
  std::unique_ptr<detail::TextureStore> store_;
  bool locked_ = false;
  bool lost_ = false;
  mutable int8_t opaque_ = -1;  // not known yet, no, yes
  Texture* prevLive_ = nullptr;
  Texture* nextLive_ = nullptr;
};

// Creates a texture of at least the asked size: each side is rounded up to a power of two and
// limited to the largest the device takes; a format the device lacks becomes A8R8G8B8. The size
// and format made are written back.
Result createTexture(Device* device, uint32_t flags, int32_t* width, int32_t* height, SurfaceFormat* format,
                     std::unique_ptr<Texture>* out);

// A vertex buffer. Buffers made before a loss of the display are lost for good and must be
// made again.
class VertexBuffer {
 public:
  ~VertexBuffer();
  Result lock(bool discard, Vertex** out);
  Result unlock();
  int32_t count() const { return static_cast<int32_t>(vertices_.size()); }
  uint32_t caps() const { return caps_; }
  bool isLost() const;

 private:
  friend class Direct3D;
  friend class Device;
  VertexBuffer(Display* display, int32_t count, uint32_t caps);
  Display* display_;
  std::vector<Vertex> vertices_;
  uint32_t caps_;
  uint32_t epoch_;
};

struct Viewport {
  int32_t x = 0, y = 0, width = 0, height = 0;
  float minZ = 0.0f, maxZ = 1.0f;
  bool operator==(const Viewport&) const = default;
};

// The 3-D device, rendering into the back buffer it was made on.
class Device {
 public:
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  Result setViewport(const Viewport& viewport);
  Result setTransform(TransformType type, const math::Mat4& matrix);
  Result getTransform(TransformType type, math::Mat4* out) const;
  Result setRenderState(RenderState state, uint32_t value);
  Result getRenderState(RenderState state, uint32_t* out) const;
  Result setTextureStageState(int stage, StageState state, uint32_t value);
  Result getTextureStageState(int stage, StageState state, uint32_t* out) const;
  // Null: the texture reads as opaque white, but a stage that selects it alone passes the vertex
  // colour.
  Result setTexture(int stage, Texture* texture);
  // Fills the viewport (or the rectangles) of the target with the colour.
  Result clear(int count, const Rect* rects, uint32_t flags, uint32_t argb, float z, uint32_t stencil);
  Result beginScene();
  Result endScene();
  Result drawPrimitiveVB(int32_t primitiveType, VertexBuffer* buffer, int32_t start, int32_t count,
                         uint32_t flags);
  Result validateDevice(uint32_t* passes);
  std::vector<CapsField> caps() const;
  DeviceKind kind() const { return kind_; }

  // What the device did since it was made: for tests and the benchmark.
  struct Stats {
    uint64_t draws = 0, batches = 0, vertices = 0, clears = 0, scenes = 0;
    uint64_t fragments = 0;  // pixels drawn, the present's picture included
  };
  const Stats& stats() const { return stats_; }

  // Draws the batch gathered so far.
  void flush();

 private:
  friend class Direct3D;
  friend class Surface;
  friend Result createTexture(Device*, uint32_t, int32_t*, int32_t*, SurfaceFormat*,
                              std::unique_ptr<Texture>*);
  Device(Display* display, DeviceKind kind, Surface* target);
  struct Pending;
  struct Stage;

  // The steps of a draw, in their order.
  Result checkDraw(VertexBuffer* buffer, int32_t start, int32_t count) const;
  Stage stage() const;
  detail::DrawState stateOf(int32_t primitiveType, const Stage& stage) const;
  Vertex transformed(Vertex v, const Stage& stage) const;
  bool expand(int32_t primitiveType, const Vertex* first, int32_t count, const Stage& stage,
              std::vector<Vertex>* out) const;
  detail::DrawShape measure(const detail::DrawState& state, const std::vector<Vertex>& vertices) const;
  void join(const detail::DrawState& state, const detail::DrawState& original, double fragments);

  Display* display_;
  DeviceKind kind_;
  Surface* target_;
  uint32_t renderStates_[static_cast<size_t>(RenderState::Count_)];
  uint32_t stageStates_[static_cast<size_t>(StageState::Count_)];
  Texture* texture_ = nullptr;
  math::Mat4 world_, view_, projection_;
  bool worldIsIdentity_ = true;
  Viewport viewport_;
  std::unique_ptr<Pending> pending_;
  Stats stats_;
};

// The 3-D interface of the display: devices, vertex buffers, texture formats.
class Direct3D {
 public:
  Result createDevice(DeviceKind kind, Surface* target, std::unique_ptr<Device>* out);
  Result createVertexBuffer(int32_t count, uint32_t vertexFormat, uint32_t caps,
                            std::unique_ptr<VertexBuffer>* out);
  void enumerateTextureFormats(const std::function<void(const PixelFormat&)>& callback);
  void evictManagedTextures();

 private:
  friend class Display;
  explicit Direct3D(Display* display) : display_(display) {}
  Display* display_;
};

// The display: the primary display's modes, the cooperative level, surfaces, the device loss.
class Display {
 public:
  // The back end follows PLAT_VIDEO and the main window: OpenGL on an SDL window, else memory.
  static Result create(std::unique_ptr<Display>* out);
  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  // One entry per display device: its description and driver name.
  Result enumerateDevices(const std::function<void(const char* description, const char* driver)>& callback);
  // Each width, height and depth once.
  Result enumerateModes(const std::function<void(const DisplayMode&)>& callback);
  Result queryDirect3D(std::unique_ptr<Direct3D>* out);
  Result setCooperativeLevel(Window* window, bool exclusiveFullScreen);
  Result setDisplayMode(int32_t width, int32_t height, int32_t bpp);
  // Ok when the window is in front and not minimised.
  Result testCooperativeLevel();
  // Lost textures come back with their contents.
  Result restoreAllSurfaces();
  // A primary (caps PrimarySurface, with Flip|Complex and a back-buffer count in full screen) or
  // an off-screen back buffer of the given size (caps OffscreenPlain|ThreeDDevice).
  Result createSurface(const SurfaceDesc& desc, std::unique_ptr<Surface>* out);
  Result createClipper(std::unique_ptr<Clipper>* out);
  // Texture memory: a budget, less the textures alive.
  Result getAvailableVidMem(uint32_t caps, uint32_t* total, uint32_t* free);
  std::vector<CapsField> caps() const;

  // The display is lost as the old interface lost it: the surfaces, device and vertex buffers made
  // so far are dead (their presents, locks and draws fail), and textures are lost until
  // restoreAllSurfaces. Full screen loses it on focus loss; tests inject it.
  void loseSurfaces();
  bool isLost() const { return lost_; }
  bool isFullScreen() const { return fullScreen_; }
  DisplayMode mode() const { return mode_; }

  // Maps a point of the window's client area to the back buffer's pixels (letterboxed full screen).
  void windowToBackBuffer(int32_t* x, int32_t* y) const;

  detail::Backend* backend() const { return backend_.get(); }
  uint32_t epoch() const { return epoch_; }
  Device* activeDevice() const { return device_; }

 private:
  friend class Surface;
  friend class Texture;
  friend class Direct3D;
  friend class Device;
  friend class VertexBuffer;
  friend Result createTexture(Device*, uint32_t, int32_t*, int32_t*, SurfaceFormat*,
                              std::unique_ptr<Texture>*);
  explicit Display(std::unique_ptr<detail::Backend> backend);

  std::unique_ptr<detail::Backend> backend_;
  std::unique_ptr<GammaControl> gamma_;
  Window* window_ = nullptr;
  bool exclusive_ = false;
  bool fullScreen_ = false;
  bool lost_ = false;
  DisplayMode mode_;
  uint32_t epoch_ = 1;
  Device* device_ = nullptr;
  Surface* backBuffer_ = nullptr;
  Texture* liveTextures_ = nullptr;
  uint64_t textureBytes_ = 0;
};

// Test hooks of the display. They hold until reset.
namespace test {
// The modes the displays report from now on; empty restores the back end's own.
void setDisplayModes(const std::vector<DisplayMode>& modes);
// Device kinds whose creation fails with E_NOINTERFACE.
void setFailingDeviceKinds(const std::vector<DeviceKind>& kinds);
// The display that exists now, if any.
Display* currentDisplay();
// false: every draw keeps the states it was given, even those that cannot change its pixels.
void setStatesReduced(bool reduced);
}  // namespace test

}  // namespace plat::gfx
