/*
 * Offers an old fixed-function drawing interface on top of a backend: surfaces, textures held in
 * memory, and a device that transforms vertices on the CPU and gathers draws into batches. A draw
 * passes from drawPrimitiveVB() through stage(), stateOf(), expand(), measure() and reduceStates()
 * to join(), which extends the pending batch or flushes it and starts another. Because drawing is
 * deferred, code that reads, fills or presents a target or uploads texels flushes the device
 * first. The Display holds what the rest shares: backend, live textures, current device and back
 * buffer, and an epoch. loseSurfaces() raises that epoch, after which older surfaces and vertex
 * buffers report themselves lost, while textures come back through restoreAllSurfaces().
 */
#include "platform/Gfx.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/App.h"
#include "platform/Backend.h"
#include "platform/GfxBackend.h"
#include "platform/GfxShape.h"

namespace plat::gfx {

namespace {

// When not empty, these replace both the backend's modes and the standard ones in
// enumerateModes().
std::vector<DisplayMode> modesForTests;
std::vector<DeviceKind> failingKindsForTests;
// While false, drawPrimitiveVB() skips reduceStates() and batches each draw with the states
// exactly as they were set.
bool statesReduced = true;
// The display built last, not owned; null once that one is destroyed.
Display* theDisplay = nullptr;

// 64 MiB, a figure for reporting: getAvailableVidMem() subtracts the texture bytes from it, but
// creating a texture does not check it.
constexpr uint32_t kTextureBudget = 64u << 20;
const math::Mat4 kIdentity = math::identity();

// The standard modes, offered beside the desktop's own wherever they fit: full screen scales
// the back buffer instead of switching the monitor.
constexpr DisplayMode kStandardModes[] = {
    {320, 240, 16}, {320, 240, 32}, {640, 480, 16},  {640, 480, 32},
    {800, 600, 16}, {800, 600, 32}, {1024, 768, 16}, {1024, 768, 32},
};

}  // namespace

namespace detail {

// Finds where each channel sits: shift counts the zero bits below the mask and bits the run of
// ones from there. The green mask 0x07E0 gives shift 5 and bits 6. The order alpha, red, green,
// blue matters, since toArgb() and fromArgb() derive the 8-bit position from the index.
PixelCodec::PixelCodec(const PixelFormat& pf) {
  const uint32_t masks[4] = {pf.aMask, pf.rMask, pf.gMask, pf.bMask};
  for (int c = 0; c < 4; ++c) {
    Channel& ch = channels[c];
    ch.mask = masks[c];
    // A channel the format lacks must be skipped: the search for its lowest set bit would find
    // none to stop at.
    if (ch.mask == 0) continue;
    while (((ch.mask >> ch.shift) & 1u) == 0) ++ch.shift;
    while (ch.shift + ch.bits < 32 && ((ch.mask >> (ch.shift + ch.bits)) & 1u) != 0) ++ch.bits;
  }
}

// Widens a raw pixel to 8 bits per channel. A channel without a mask reads as 255, so a format
// without alpha comes out opaque.
uint32_t PixelCodec::toArgb(uint32_t raw) const {
  uint32_t out = 0;
  for (int c = 0; c < 4; ++c) {
    const Channel& ch = channels[c];
    uint32_t v8 = 255;
    if (ch.mask != 0) {
      uint32_t v = (raw & ch.mask) >> ch.shift;
      if (ch.bits >= 8) {
        // A channel wider than 8 bits keeps its top 8.
        v8 = v >> (ch.bits - 8);
      } else {
        // Repeat the high bits into the low ones, as the hardware widened a short channel.
        v8 = 0;
        // Counts the bits gathered so far. A 5-bit value 16 (10000) is appended twice, giving 10
        // bits, and the two surplus low bits are then dropped: 10000100, or 132. Full scale stays
        // full scale: 31 becomes 255, and a single alpha bit becomes 0 or 255.
        int filled = 0;
        while (filled < 8) v8 = (v8 << ch.bits) | v, filled += ch.bits;
        v8 >>= filled - 8;
      }
    }
    // Index 0 is alpha at bit 24, then red at 16, green at 8 and blue at 0.
    out |= (v8 & 0xFF) << (24 - 8 * c);
  }
  return out;
}

// Narrows by cutting off low bits, without rounding. For channels of up to 8 bits this undoes
// toArgb() exactly, because the widened value keeps the original in its top bits: 5-bit 16 becomes
// 132, and 132 >> 3 is 16 again. Bits outside the masks come out as 0.
uint32_t PixelCodec::fromArgb(uint32_t argb) const {
  uint32_t out = 0;
  for (int c = 0; c < 4; ++c) {
    const Channel& ch = channels[c];
    if (ch.mask == 0) continue;
    uint32_t v8 = (argb >> (24 - 8 * c)) & 0xFF;
    uint32_t v = ch.bits >= 8 ? v8 << (ch.bits - 8) : v8 >> (8 - ch.bits);
    out |= (v << ch.shift) & ch.mask;
  }
  return out;
}

}  // namespace detail

using detail::PixelCodec;

// The fields are the bit count, then the red, green, blue and alpha masks. For a format not listed
// the result is empty, and createTexture() recognises that by a bit count of 0.
PixelFormat pixelFormatOf(SurfaceFormat format) {
  switch (format) {
    case kFormatR8G8B8:
      return {24, 0xFF0000, 0xFF00, 0xFF, 0};
    case kFormatA8R8G8B8:
      return {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    case kFormatX8R8G8B8:
      return {32, 0xFF0000, 0xFF00, 0xFF, 0};
    case kFormatR5G6B5:
      return {16, 0xF800, 0x07E0, 0x001F, 0};
    case kFormatX1R5G5B5:
      return {16, 0x7C00, 0x03E0, 0x001F, 0};
    case kFormatA1R5G5B5:
      return {16, 0x7C00, 0x03E0, 0x001F, 0x8000};
    case kFormatX4R4G4B4:
      return {16, 0x0F00, 0x00F0, 0x000F, 0};
    case kFormatA4R4G4B4:
      return {16, 0x0F00, 0x00F0, 0x000F, 0xF000};
    default:
      return {};
  }
}

// The inverse of pixelFormatOf(), by trial. The bit count and all four masks must agree; the alpha
// mask alone tells A8R8G8B8 from X8R8G8B8, for instance.
SurfaceFormat formatOf(const PixelFormat& pf) {
  for (SurfaceFormat f : {kFormatR8G8B8, kFormatA8R8G8B8, kFormatX8R8G8B8, kFormatR5G6B5, kFormatX1R5G5B5,
                          kFormatA1R5G5B5, kFormatX4R4G4B4, kFormatA4R4G4B4}) {
    PixelFormat o = pixelFormatOf(f);
    if (o.bitCount == pf.bitCount && o.rMask == pf.rMask && o.gMask == pf.gMask && o.bMask == pf.bMask &&
        o.aMask == pf.aMask)
      return f;
  }
  return kFormatUnknown;
}

namespace detail {

bool DrawState::sameAs(const DrawState& o) const {
  return texture == o.texture && colourFromTexture == o.colourFromTexture &&
         alphaFromTexture == o.alphaFromTexture && lines == o.lines && blend == o.blend &&
         srcBlend == o.srcBlend && destBlend == o.destBlend && alphaTest == o.alphaTest &&
         alphaFunc == o.alphaFunc && alphaRef == o.alphaRef && cullMode == o.cullMode &&
         magFilter == o.magFilter && minFilter == o.minFilter && addressU == o.addressU &&
         addressV == o.addressV && dither == o.dither && viewport == o.viewport &&
         std::memcmp(view.m, o.view.m, sizeof view.m) == 0 &&
         std::memcmp(projection.m, o.projection.m, sizeof projection.m) == 0;
}

// Fits by width first and falls back to height when that is too tall. A 640x480 picture on
// 1920x1080 would need 1440 rows, so the height becomes 1080, the width 1440 and the left edge
// 240: the result is {240, 0, 1680, 1080}. The products are taken in 64 bits so that large sizes
// do not overflow.
Rect letterbox(int32_t w, int32_t h, int32_t dw, int32_t dh) {
  // Without a usable size there is no shape to keep, and the divisions below need w and h above
  // zero.
  if (w <= 0 || h <= 0 || dw <= 0 || dh <= 0) return {0, 0, dw, dh};
  // The largest size of the target's shape that fits, centred.
  int64_t outW = dw, outH = static_cast<int64_t>(dw) * h / w;
  if (outH > dh) {
    outH = dh;
    outW = static_cast<int64_t>(dh) * w / h;
  }
  int32_t left = static_cast<int32_t>((dw - outW) / 2), top = static_cast<int32_t>((dh - outH) / 2);
  return {left, top, left + static_cast<int32_t>(outW), top + static_cast<int32_t>(outH)};
}

}  // namespace detail

// ---- Clipper

Result Clipper::setWindow(Window*) {
  // The window is accepted and ignored; only setClipList() changes what the clipper holds.
  return kOk;
}

Result Clipper::setClipList(const Rect& rect) {
  rect_ = rect;
  return kOk;
}

// ---- Display

namespace test {
void setDisplayModes(const std::vector<DisplayMode>& modes) {
  modesForTests = modes;
}
// createDevice() answers kErrNoInterface for a kind in this list; an empty list lets every kind
// through.
void setFailingDeviceKinds(const std::vector<DeviceKind>& kinds) {
  failingKindsForTests = kinds;
}
Display* currentDisplay() {
  return theDisplay;
}
void setStatesReduced(bool reduced) {
  statesReduced = reduced;
}
}  // namespace test

// The newest display becomes the current one, even while an older one still exists.
Display::Display(std::unique_ptr<detail::Backend> backend) : backend_(std::move(backend)) {
  theDisplay = this;
}

// The comparison matters when create() replaces a display: the new one has registered itself
// before the old one is destroyed, and its registration must stay.
Display::~Display() {
  if (theDisplay == this) theDisplay = nullptr;
}

// Picks the OpenGL backend when the SDL video backend runs with a real window, otherwise the
// memory backend. If OpenGL cannot be set up the call fails and *out stays as it was; it does not
// fall back to memory.
Result Display::create(std::unique_ptr<Display>* out) {
  Window* window = mainWindow();
  std::unique_ptr<detail::Backend> backend;
  if (videoBackend() == VideoBackend::Sdl && window != nullptr && window->nativeHandle() != nullptr) {
    std::string error;
    backend = detail::createGlBackend(window, &error);
    if (!backend) {
      std::fprintf(stderr, "OpenGL unavailable: %s\n", error.c_str());
      return kErrGeneric;
    }
  } else {
    backend = detail::createMemoryBackend();
  }
  // The new display is built before reset() destroys the one that *out held.
  out->reset(new Display(std::move(backend)));
  (*out)->window_ = window;
  return kOk;
}

// Reports exactly one device. The two strings are locals, so the callback must copy what it wants
// to keep.
Result Display::enumerateDevices(const std::function<void(const char*, const char*)>& callback) {
  std::string description, driver;
  backend_->describe(&description, &driver);
  callback(description.c_str(), driver.c_str());
  return kOk;
}

// Builds the list from the backend's modes and the standard ones that fit, then reports each size
// and depth once, in order of first appearance. With a largest backend mode of 800x600, the
// standard modes up to 800x600 are added and 1024x768 is not.
Result Display::enumerateModes(const std::function<void(const DisplayMode&)>& callback) {
  std::vector<DisplayMode> modes = modesForTests;
  if (modes.empty()) {
    modes = backend_->modes();
    // Width and height are maximised separately, so the two limits may come from different modes.
    // If the backend lists nothing, both stay 0 and no standard mode is offered.
    int32_t maxW = 0, maxH = 0;
    for (const DisplayMode& m : modes) maxW = std::max(maxW, m.width), maxH = std::max(maxH, m.height);
    for (const DisplayMode& m : kStandardModes)
      if (m.width <= maxW && m.height <= maxH) modes.push_back(m);
  }
  std::vector<DisplayMode> seen;
  for (const DisplayMode& m : modes) {
    bool dup = std::any_of(seen.begin(), seen.end(), [&](const DisplayMode& s) {
      return s.width == m.width && s.height == m.height && s.bpp == m.bpp;
    });
    if (dup) continue;
    seen.push_back(m);
    callback(m);
  }
  return kOk;
}

// The object refers back to this display, so it must not be used after the display is gone.
Result Display::queryDirect3D(std::unique_ptr<Direct3D>* out) {
  out->reset(new Direct3D(this));
  return kOk;
}

// Exclusive use is only a permission here; the switch to full screen comes with setDisplayMode().
// Giving it up leaves full screen at once.
Result Display::setCooperativeLevel(Window* window, bool exclusiveFullScreen) {
  window_ = window;
  exclusive_ = exclusiveFullScreen;
  if (!exclusiveFullScreen && fullScreen_) {
    fullScreen_ = false;
    backend_->setFullScreen(window_, false);
  }
  return kOk;
}

// Needs a prior setCooperativeLevel() with exclusive use. The mode is recorded for surfaces
// created afterwards, and existing ones keep their size. The depth is not checked: 16 makes
// createSurface() choose R5G6B5, and any other value X8R8G8B8.
Result Display::setDisplayMode(int32_t width, int32_t height, int32_t bpp) {
  if (!exclusive_) return kErrNoExclusiveMode;
  if (width <= 0 || height <= 0) return kErrInvalidMode;
  mode_ = {width, height, bpp};
  fullScreen_ = true;
  backend_->setFullScreen(window_, true);
  return kOk;
}

// Reports whether the window is in front and not minimised. It does not look at lost_ or the
// epoch, and without a window it succeeds.
Result Display::testCooperativeLevel() {
  if (window_ != nullptr && (!window_->isForeground() || window_->isMinimised())) return kErrNoExclusiveMode;
  return kOk;
}

// Gives lost textures back to their stores from the texels kept in memory. The epoch is not turned
// back, so surfaces and vertex buffers from before the loss stay lost and have to be created
// again.
Result Display::restoreAllSurfaces() {
  lost_ = false;
  for (Texture* t = liveTextures_; t != nullptr; t = t->nextLive_) {
    if (!t->lost_) continue;
    t->lost_ = false;
    t->store_->restore(*t);
  }
  return kOk;
}

void Display::loseSurfaces() {
  // Has to come before the epoch changes: afterwards flush() would see a lost target and drop the
  // batch instead of drawing it.
  if (device_ != nullptr) device_->flush();
  lost_ = true;
  // From here on, every surface and vertex buffer that recorded an earlier epoch answers
  // kErrSurfaceLost when used.
  ++epoch_;
  for (Texture* t = liveTextures_; t != nullptr; t = t->nextLive_) {
    t->lost_ = true;
    t->store_->lose();
  }
}

// Makes either a primary surface, which has a size and format but no target of its own, or an
// off-screen one with a backend target. The caller owns the result. Calls such as lock() and
// fill() tell the two apart by whether target_ is set.
Result Display::createSurface(const SurfaceDesc& want, std::unique_ptr<Surface>* out) {
  SurfaceDesc d;
  d.flags =
      descFlags::Caps | descFlags::Width | descFlags::Height | descFlags::Pitch | descFlags::PixelFormat;
  // Every surface is described as lying in local video memory, whatever was asked for.
  d.caps = want.caps | surfaceCaps::VideoMemory | surfaceCaps::LocalVidMem;
  bool primary = (want.caps & surfaceCaps::PrimarySurface) != 0;
  int32_t dw = 0, dh = 0;
  backend_->drawableSize(&dw, &dh);
  if (primary) {
    d.caps |= surfaceCaps::FrontBuffer | surfaceCaps::Visible;
    if (fullScreen_) {
      d.width = static_cast<uint32_t>(mode_.width);
      d.height = static_cast<uint32_t>(mode_.height);
    } else {
      // A drawable without a size still yields a surface of at least 1 by 1.
      d.width = static_cast<uint32_t>(std::max(dw, 1));
      d.height = static_cast<uint32_t>(std::max(dh, 1));
    }
    if (want.flags & descFlags::BackBufferCount) {
      d.flags |= descFlags::BackBufferCount;
      d.backBufferCount = want.backBufferCount;
    }
  } else {
    // An off-screen surface needs an explicit size: both flags set and both values above zero. A
    // primary takes its size from the mode or the window, so these fields are not read for it.
    if (!(want.flags & descFlags::Width) || !(want.flags & descFlags::Height) || want.width == 0 ||
        want.height == 0)
      return kErrInvalidParams;
    d.width = want.width;
    d.height = want.height;
  }
  // 16-bit pixels occur only in a 16-bit full-screen mode; in a window the format is always
  // X8R8G8B8.
  d.pixelFormat = pixelFormatOf(fullScreen_ && mode_.bpp == 16 ? kFormatR5G6B5 : kFormatX8R8G8B8);
  // Rows have no padding: a width of 640 at 16 bits gives 1280 bytes.
  d.pitch = static_cast<int32_t>(d.width * d.pixelFormat.bitCount / 8);
  out->reset(new Surface(this, d, primary));
  // The newest off-screen surface also becomes the back buffer that flip() presents and
  // windowToBackBuffer() measures against.
  if (!primary) {
    (*out)->target_ = backend_->createTarget(static_cast<int32_t>(d.width), static_cast<int32_t>(d.height));
    backBuffer_ = out->get();
  }
  return kOk;
}

Result Display::createClipper(std::unique_ptr<Clipper>* out) {
  out->reset(new Clipper());
  return kOk;
}

// Counts texture pixels only, not render targets. The comparison keeps the unsigned subtraction
// from wrapping when textures exceed the budget; free is then 0.
Result Display::getAvailableVidMem(uint32_t, uint32_t* total, uint32_t* free) {
  *total = kTextureBudget;
  *free = textureBytes_ >= kTextureBudget ? 0 : static_cast<uint32_t>(kTextureBudget - textureBytes_);
  return kOk;
}

// Turns window coordinates into back buffer coordinates. With a 640x480 buffer in full screen on
// 1920x1080, the picture spans x 240 to 1680, so (960, 540) becomes (320, 240). Points on the
// black bars are not clamped: x = 0 becomes -106. Without a back buffer or a drawable area the
// coordinates stay unchanged.
void Display::windowToBackBuffer(int32_t* x, int32_t* y) const {
  if (backBuffer_ == nullptr) return;
  int32_t dw = 0, dh = 0;
  backend_->drawableSize(&dw, &dh);
  int32_t w = backBuffer_->width(), h = backBuffer_->height();
  // Full screen keeps the buffer's shape with bars around it; otherwise the buffer is taken as
  // stretched over the whole drawable.
  Rect r = fullScreen_ ? detail::letterbox(w, h, dw, dh) : Rect{0, 0, dw, dh};
  if (r.width() <= 0 || r.height() <= 0) return;
  *x = static_cast<int32_t>(static_cast<int64_t>(*x - r.left) * w / r.width());
  *y = static_cast<int32_t>(static_cast<int64_t>(*y - r.top) * h / r.height());
}

// ---- Surface

namespace {

// Passes ramps straight to the backend and keeps no copy. It does not own the backend and must not
// outlive it.
class BackendGamma : public GammaControl {
 public:
  explicit BackendGamma(detail::Backend* backend) : backend_(backend) {}
  Result setRamp(const uint16_t r[256], const uint16_t g[256], const uint16_t b[256]) override {
    return backend_->setGammaRamp(r, g, b);
  }

 private:
  detail::Backend* backend_;
};

}  // namespace

// The epoch recorded here ties the surface to the display's present state; once loseSurfaces() has
// run, the two differ and the surface counts as lost.
Surface::Surface(Display* display, const SurfaceDesc& desc, bool primary)
    : display_(display), desc_(desc), primary_(primary), epoch_(display->epoch_) {}

// Keeps the display from holding a dangling back buffer. The display must still exist, so surfaces
// go first.
Surface::~Surface() {
  if (display_->backBuffer_ == this) display_->backBuffer_ = nullptr;
}

// The pixel pointer is cleared because pixels can be reached only between lock() and unlock().
Result Surface::getSurfaceDesc(SurfaceDesc* out) const {
  *out = desc_;
  out->surface = nullptr;
  return kOk;
}

// Hands out a copy of the pixels, converted to the surface's format; nothing reaches the target
// before unlock(). One lock may be open at a time, and the primary, having no target, cannot be
// locked.
Result Surface::lock(SurfaceDesc* out, const Rect* rect) {
  if (epoch_ != display_->epoch_) return kErrSurfaceLost;
  if (!target_) return kErrInvalidParams;
  if (locked_) return kErrSurfaceBusy;
  Rect r = rect != nullptr ? *rect : Rect{0, 0, width(), height()};
  // The order counts: right is clamped against the corrected left, and bottom against the
  // corrected top, so the size cannot be negative. A rectangle wholly outside becomes empty.
  r.left = std::clamp(r.left, 0, width());
  r.right = std::clamp(r.right, r.left, width());
  r.top = std::clamp(r.top, 0, height());
  r.bottom = std::clamp(r.bottom, r.top, height());
  // Batched draws must be in the target before its pixels are read.
  if (display_->device_ != nullptr) display_->device_->flush();
  size_t n = static_cast<size_t>(r.width()) * r.height();
  std::vector<uint32_t> argb(n);
  if (n > 0) target_->read(r, argb.data());
  const PixelFormat& pf = desc_.pixelFormat;
  const PixelCodec codec(pf);
  size_t bytes = pf.bitCount / 8;
  lockCopy_.assign(n * bytes, 0);
  for (size_t i = 0; i < n; ++i) {
    // A 32-bit surface already has the layout of the pixels read, so only the unused top byte is
    // cleared; 16-bit surfaces go through the codec.
    uint32_t raw = bytes == 4 ? argb[i] & 0x00FFFFFF : codec.fromArgb(argb[i]);
    std::memcpy(&lockCopy_[i * bytes], &raw, bytes);
  }
  // A second copy lets unlock() find out whether the caller wrote anything.
  lockOriginal_ = lockCopy_;
  lockRect_ = r;
  locked_ = true;
  *out = desc_;
  out->width = static_cast<uint32_t>(r.width());
  out->height = static_cast<uint32_t>(r.height());
  // Valid until unlock(), which empties the buffer.
  out->surface = lockCopy_.data();
  // The pitch belongs to the locked rectangle, not to the surface: locking 100 pixels of a
  // 640-wide 16-bit surface gives 200, not 1280.
  out->pitch = static_cast<int32_t>(static_cast<size_t>(r.width()) * bytes);
  return kOk;
}

// Closes the lock and writes changed pixels back. If the surface was lost in the meantime, the
// changes are dropped and the call still succeeds.
Result Surface::unlock() {
  if (!locked_) return kErrNotLocked;
  locked_ = false;
  // Skipping an untouched copy saves the write and also spares the target a loss of colour: on a
  // 16-bit surface, writing back would replace its 8-bit channels with narrowed and widened ones.
  // A single changed pixel sends the whole rectangle.
  if (lockCopy_ != lockOriginal_ && epoch_ == display_->epoch_) {
    const PixelFormat& pf = desc_.pixelFormat;
    const PixelCodec codec(pf);
    size_t bytes = pf.bitCount / 8, n = static_cast<size_t>(lockRect_.width()) * lockRect_.height();
    std::vector<uint32_t> argb(n);
    for (size_t i = 0; i < n; ++i) {
      // Cleared first because a 16-bit pixel fills only two of the four bytes.
      uint32_t raw = 0;
      std::memcpy(&raw, &lockCopy_[i * bytes], bytes);
      argb[i] = codec.toArgb(raw);
    }
    target_->write(lockRect_, argb.data());
  }
  lockCopy_.clear();
  lockOriginal_.clear();
  return kOk;
}

// The colour is a raw pixel in the surface's own format: on a 16-bit surface 0xF800 becomes
// 0xFFFF0000, opaque red.
Result Surface::fill(const Rect* rect, uint32_t rawPixel) {
  if (epoch_ != display_->epoch_) return kErrSurfaceLost;
  if (!target_) return kOk;  // the primary shows the back buffer; nothing to fill
  // Draws issued before the fill must land beneath it, not on top.
  if (display_->device_ != nullptr) display_->device_->flush();
  Rect r = rect != nullptr ? *rect : Rect{0, 0, width(), height()};
  target_->clear(r, PixelCodec(desc_.pixelFormat).toArgb(rawPixel));
  return kOk;
}

Result Surface::setClipper(Clipper* clipper) {
  clipper_ = clipper;
  return kOk;
}

// Only for a primary created with the Flip flag. Each call makes a new surface of the same size
// and format, owned by the caller, with a fresh target.
Result Surface::getAttachedBackBuffer(std::unique_ptr<Surface>* out) {
  if (!primary_ || !(desc_.caps & surfaceCaps::Flip)) return kErrInvalidParams;
  if (epoch_ != display_->epoch_) return kErrSurfaceLost;
  SurfaceDesc d = desc_;
  d.caps = (desc_.caps & ~(surfaceCaps::PrimarySurface | surfaceCaps::FrontBuffer | surfaceCaps::Visible)) |
           surfaceCaps::BackBuffer | surfaceCaps::ThreeDDevice;
  d.flags &= ~descFlags::BackBufferCount;
  d.backBufferCount = 0;
  out->reset(new Surface(display_, d, false));
  (*out)->target_ = display_->backend_->createTarget(width(), height());
  // Set after reset(), since destroying the surface that *out held may have cleared this pointer.
  display_->backBuffer_ = out->get();
  attached_ = out->get();
  return kOk;
}

// Puts the back buffer on the screen. A window that is not in front or is minimised loses all
// surfaces instead, and the caller has to restore the textures and recreate the rest.
Result Surface::flip(bool noVSync) {
  if (epoch_ != display_->epoch_) return kErrSurfaceLost;
  Window* w = display_->window_;
  if (w != nullptr && (!w->isForeground() || w->isMinimised())) {
    // In full screen the display is taken away as soon as the window leaves the front.
    display_->loseSurfaces();
    return kErrSurfaceLost;
  }
  // The display's current back buffer is used, whether it came from getAttachedBackBuffer() or
  // createSurface().
  Surface* back = display_->backBuffer_;
  if (back == nullptr || !back->target_) return kErrInvalidParams;
  // The last batch of the frame may still be waiting, for instance when draws followed endScene().
  if (display_->device_ != nullptr) display_->device_->flush();
  const uint64_t drawn = back->target_->present(w, true, !noVSync);
  if (display_->device_ != nullptr) display_->device_->stats_.fragments += drawn;
  return kOk;
}

// Presents the given surface rather than the display's back buffer, and unlike flip() neither
// looks at the window's focus nor asks to wait for the vertical sync.
Result Surface::blitToWindow(Surface* source, Window* window) {
  if (epoch_ != display_->epoch_) return kErrSurfaceLost;
  if (source == nullptr || !source->target_) return kErrInvalidParams;
  if (display_->device_ != nullptr) display_->device_->flush();
  const uint64_t drawn = source->target_->present(window, false, false);
  if (display_->device_ != nullptr) display_->device_->stats_.fragments += drawn;
  return kOk;
}

// Null unless this is the primary, the display is in full screen and the backend can set a ramp.
// The object is made on first request, belongs to the display and is shared by later callers.
GammaControl* Surface::gammaControl() {
  if (!primary_ || !display_->fullScreen_ || !display_->backend_->hasGamma()) return nullptr;
  if (!display_->gamma_) display_->gamma_ = std::make_unique<BackendGamma>(display_->backend_.get());
  return display_->gamma_.get();
}

// ---- Texture

Texture::Texture(Display* display, int32_t width, int32_t height, SurfaceFormat format)
    : display_(display), width_(width), height_(height), format_(format) {
  // Rows are tightly packed: 256 texels of 16 bits make 512 bytes.
  pitch_ = width * static_cast<int32_t>(pixelFormatOf(format).bitCount / 8);
  pixels_.assign(static_cast<size_t>(pitch_) * height, 0);
  // Joins the head of the display's list of live textures, which loseSurfaces() and
  // restoreAllSurfaces() walk.
  nextLive_ = display->liveTextures_;
  if (nextLive_ != nullptr) nextLive_->prevLive_ = this;
  display->liveTextures_ = this;
  display->textureBytes_ += pixels_.size();
  // Comes last, because the backend is given this texture and may read its size, format and
  // pixels.
  store_ = display->backend_->createTextureStore(*this);
}

Texture::~Texture() {
  // The pending batch may still draw with this texture, so it goes out before the store
  // disappears.
  if (display_->device_ != nullptr) display_->device_->flush();
  store_.reset();
  if (prevLive_ != nullptr) prevLive_->nextLive_ = nextLive_;
  if (nextLive_ != nullptr) nextLive_->prevLive_ = prevLive_;
  // At the head there is no previous texture to relink, so the display's own pointer moves on.
  if (display_->liveTextures_ == this) display_->liveTextures_ = nextLive_;
  display_->textureBytes_ -= pixels_.size();
}

Result Texture::getSurfaceDesc(SurfaceDesc* out) const {
  SurfaceDesc d;
  d.flags =
      descFlags::Caps | descFlags::Width | descFlags::Height | descFlags::Pitch | descFlags::PixelFormat;
  d.width = static_cast<uint32_t>(width_);
  d.height = static_cast<uint32_t>(height_);
  d.pitch = pitch_;
  d.pixelFormat = pixelFormatOf(format_);
  d.caps = surfaceCaps::Texture | surfaceCaps::VideoMemory;
  d.caps2 = surfaceCaps2::TextureManage;
  *out = d;
  return kOk;
}

// Gives direct access to the whole texture's memory, even while it is lost. Changes reach the
// backend at unlock().
Result Texture::lock(SurfaceDesc* out) {
  if (locked_) return kErrSurfaceBusy;
  getSurfaceDesc(out);
  out->surface = pixels_.data();
  locked_ = true;
  return kOk;
}

// Called after texels in memory have changed; brings the backend's store and the cached opacity up
// to date. opaque_ has three values: 1 for opaque, 0 for not known to be opaque and -1 for not yet
// scanned.
void Texture::changed(const Rect& rect) {
  // Waiting draws were issued with the old texels, so they must be drawn before the upload
  // replaces them.
  if (display_->device_ != nullptr) display_->device_->flush();
  // A lost texture is not uploaded; restoreAllSurfaces() gives the store the current texels later.
  if (!lost_ && rect.width() > 0 && rect.height() > 0) store_->upload(*this, rect);
  // New texels keep an opaque texture opaque only if they are; after a partial change of one that
  // is not, only a scan of the whole would tell, and "not opaque" is never wrong to draw with.
  if (rect.left <= 0 && rect.top <= 0 && rect.right >= width_ && rect.bottom >= height_)
    opaque_ = -1;
  else if (opaque_ == 1 && !opaqueInside(rect))
    opaque_ = 0;
}

// True when every texel inside has all its alpha bits set. The rectangle is clipped to the
// texture; an empty one, or a format without alpha, counts as opaque.
bool Texture::opaqueInside(const Rect& rect) const {
  const PixelFormat pf = pixelFormatOf(format_);
  if (pf.aMask == 0) return true;
  const size_t bytes = pf.bitCount / 8;
  for (int32_t y = std::max(rect.top, 0); y < std::min(rect.bottom, height_); ++y) {
    const uint8_t* row = &pixels_[static_cast<size_t>(y) * pitch_];
    for (int32_t x = std::max(rect.left, 0); x < std::min(rect.right, width_); ++x) {
      uint32_t raw = 0;
      std::memcpy(&raw, row + static_cast<size_t>(x) * bytes, bytes);
      if ((raw & pf.aMask) != pf.aMask) return false;
    }
  }
  return true;
}

// Scans the texels at the first question after a full change and remembers the answer, so textures
// rewritten often pay only if a draw asks.
bool Texture::isOpaque() const {
  if (opaque_ < 0) opaque_ = opaqueInside({0, 0, width_, height_}) ? 1 : 0;
  return opaque_ == 1;
}

// Which texels were written is unknown, so the whole texture is uploaded and its opacity is open
// again.
Result Texture::unlock() {
  if (!locked_) return kErrNotLocked;
  locked_ = false;
  changed({0, 0, width_, height_});
  return kOk;
}

// The value is a raw pixel of the texture's format, of which the first two or four bytes in memory
// are copied.
Result Texture::fill(const Rect* rect, uint32_t rawPixel) {
  Rect r = rect != nullptr ? *rect : Rect{0, 0, width_, height_};
  r.left = std::clamp(r.left, 0, width_);
  // Each edge is clamped by itself, so a reversed rectangle stays reversed; the loops then write
  // nothing and changed() uploads nothing.
  r.right = std::clamp(r.right, 0, width_);
  r.top = std::clamp(r.top, 0, height_);
  r.bottom = std::clamp(r.bottom, 0, height_);
  size_t bytes = pixelFormatOf(format_).bitCount / 8;
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x)
      std::memcpy(&pixels_[static_cast<size_t>(y) * pitch_ + x * bytes], &rawPixel, bytes);
  changed(r);
  return kOk;
}

// Copies texels as they are, so both formats must match. Nothing is clipped: a source or
// destination that sticks out is refused before a texel is written.
Result Texture::bltFast(int32_t x, int32_t y, const Texture& source, const Rect& r) {
  if (source.format_ != format_) return kErrInvalidPixelFormat;
  if (r.left < 0 || r.top < 0 || r.right > source.width_ || r.bottom > source.height_ || r.width() < 0 ||
      r.height() < 0 || x < 0 || y < 0 || x + r.width() > width_ || y + r.height() > height_)
    return kErrInvalidParams;
  size_t bytes = pixelFormatOf(format_).bitCount / 8;
  for (int32_t row = 0; row < r.height(); ++row)
    std::memmove(&pixels_[static_cast<size_t>(y + row) * pitch_ + x * bytes],
                 &source.pixels_[static_cast<size_t>(r.top + row) * source.pitch_ + r.left * bytes],
                 static_cast<size_t>(r.width()) * bytes);
  changed({x, y, x + r.width(), y + r.height()});
  return kOk;
}

// The size and format are requests, and what was really made is written back through the pointers.
// Sizes grow to a power of two: 300 becomes 512, while with a limit of 2048 a request for 3000
// ends at 2048. Zero or less becomes 1.
Result createTexture(Device* device, uint32_t, int32_t* width, int32_t* height, SurfaceFormat* format,
                     std::unique_ptr<Texture>* out) {
  if (device == nullptr || width == nullptr || height == nullptr || format == nullptr)
    return kErrInvalidParams;
  Display* display = device->display_;
  int32_t limit = display->backend_->maxTextureSize();
  auto fit = [limit](int32_t asked) {
    int32_t size = 1;
    while (size < asked && size < limit) size *= 2;
    return size;
  };
  *width = fit(*width);
  *height = fit(*height);
  // 24-bit and unknown formats become A8R8G8B8, so texels take two or four bytes.
  if (pixelFormatOf(*format).bitCount == 0 || *format == kFormatR8G8B8) *format = kFormatA8R8G8B8;
  out->reset(new Texture(display, *width, *height, *format));
  return kOk;
}

// ---- Vertex buffers

VertexBuffer::VertexBuffer(Display* display, int32_t count, uint32_t caps)
    : display_(display), vertices_(static_cast<size_t>(count)), caps_(caps), epoch_(display->epoch_) {}

VertexBuffer::~VertexBuffer() = default;

// The vertices lie in ordinary memory, yet the buffer follows the same epoch rule as surfaces.
bool VertexBuffer::isLost() const {
  return epoch_ != display_->epoch_;
}

// No flush is needed: each draw copies its vertices into the batch, so the caller may overwrite
// them as soon as drawPrimitiveVB() returns.
Result VertexBuffer::lock(bool, Vertex** out) {
  if (isLost()) return kErrSurfaceLost;
  *out = vertices_.data();
  return kOk;
}

// Nothing to send, as draws read the vertices from this memory directly.
Result VertexBuffer::unlock() {
  return kOk;
}

// ---- Direct3D

Result Direct3D::createDevice(DeviceKind kind, Surface* target, std::unique_ptr<Device>* out) {
  if (std::find(failingKindsForTests.begin(), failingKindsForTests.end(), kind) != failingKindsForTests.end())
    return kErrNoInterface;
  // Drawing needs a target, which rules out the primary surface.
  if (target == nullptr || !target->target_) return kErrInvalidParams;
  if (target->epoch_ != display_->epoch_) return kErrSurfaceLost;
  out->reset(new Device(display_, kind, target));
  // The display knows one device, the newest, and it is this one that surfaces and textures flush.
  display_->device_ = out->get();
  return kOk;
}

// Buffers hold at least one vertex, all in the single supported layout; other layouts are refused.
Result Direct3D::createVertexBuffer(int32_t count, uint32_t vertexFormat, uint32_t caps,
                                    std::unique_ptr<VertexBuffer>* out) {
  if (count < 1 || vertexFormat != kVertexFormat) return kErrInvalidParams;
  out->reset(new VertexBuffer(display_, count, caps));
  return kOk;
}

// The 24-bit format is left out, in keeping with createTexture(), which replaces it.
void Direct3D::enumerateTextureFormats(const std::function<void(const PixelFormat&)>& callback) {
  for (SurfaceFormat f : {kFormatA8R8G8B8, kFormatX8R8G8B8, kFormatR5G6B5, kFormatX1R5G5B5, kFormatA1R5G5B5,
                          kFormatX4R4G4B4, kFormatA4R4G4B4})
    callback(pixelFormatOf(f));
}

void Direct3D::evictManagedTextures() {}

// ---- Device

struct Device::Pending {
  // What the batch will be drawn with; join() may put reductions back to let another draw in.
  detail::DrawState state;
  detail::DrawState original;  // the states of its first draw before any was left out
  bool oneOriginal = true;     // every draw of the batch came with those states
  // Pixels covered by the draws so far, as measure() counts them; join() holds this against
  // kLargeDraw.
  double fragments = 0.0;
  // In world space, with the stage's colour applied and expanded to lists, so draws with different
  // world matrices or primitive types of one class can follow each other here.
  std::vector<Vertex> vertices;
  std::vector<Vertex> incoming;  // the draw being added, before it joins the batch
  bool active = false;
};

Device::Device(Display* display, DeviceKind kind, Surface* target)
    : display_(display), kind_(kind), target_(target), pending_(std::make_unique<Pending>()) {
  // The old interface's defaults.
  auto rs = [this](RenderState s, uint32_t v) { renderStates_[static_cast<size_t>(s)] = v; };
  rs(RenderState::Lighting, 1);
  rs(RenderState::DitherEnable, 0);
  rs(RenderState::AlphaBlendEnable, 0);
  rs(RenderState::SrcBlend, blend::One);
  rs(RenderState::DestBlend, blend::Zero);
  rs(RenderState::AlphaRef, 0);
  rs(RenderState::AlphaTestEnable, 0);
  rs(RenderState::AlphaFunc, cmp::Always);
  rs(RenderState::CullMode, cull::Ccw);
  // Opaque white, which changes nothing when multiplied in.
  rs(RenderState::TextureFactor, 0xFFFFFFFF);
  rs(RenderState::ZEnable, 0);
  auto ss = [this](StageState s, uint32_t v) { stageStates_[static_cast<size_t>(s)] = v; };
  // Together these defaults multiply the texture's colour by the vertex colour and take alpha from
  // the texture alone, or from the vertex when no texture is set.
  ss(StageState::ColorOp, top::Modulate);
  ss(StageState::ColorArg1, ta::Texture);
  ss(StageState::ColorArg2, ta::Current);
  ss(StageState::AlphaOp, top::SelectArg1);
  ss(StageState::AlphaArg1, ta::Texture);
  ss(StageState::AlphaArg2, ta::Current);
  ss(StageState::AddressU, address::Wrap);
  ss(StageState::AddressV, address::Wrap);
  ss(StageState::MagFilter, filter::Point);
  ss(StageState::MinFilter, filter::Point);
  world_ = view_ = projection_ = math::identity();
  viewport_ = {0, 0, target->width(), target->height(), 0.0f, 1.0f};
}

// The target must still exist, since its epoch is read here. A batch for a lost target is not
// sent.
Device::~Device() {
  if (target_->epoch_ == display_->epoch_) flush();
  if (display_->device_ == this) display_->device_ = nullptr;
}

// The viewport must lie wholly inside the target; otherwise the old one stays. Waiting draws are
// unaffected, because each batch carries its own copy.
Result Device::setViewport(const Viewport& viewport) {
  if (viewport.width <= 0 || viewport.height <= 0 || viewport.x < 0 || viewport.y < 0 ||
      viewport.x + viewport.width > target_->width() || viewport.y + viewport.height > target_->height())
    return kErrInvalidParams;
  viewport_ = viewport;
  return kOk;
}

Result Device::setTransform(TransformType type, const math::Mat4& matrix) {
  switch (type) {
    case TransformType::World:
      world_ = matrix;
      // Lets transformed() skip the multiplication. A matrix that differs only in the sign of a
      // zero counts as not identity, which costs time but gives the same positions.
      worldIsIdentity_ = std::memcmp(&world_, &kIdentity, sizeof world_) == 0;
      break;
    case TransformType::View:
      view_ = matrix;
      break;
    case TransformType::Projection:
      projection_ = matrix;
      break;
  }
  return kOk;
}

Result Device::getTransform(TransformType type, math::Mat4* out) const {
  *out = type == TransformType::World ? world_ : type == TransformType::View ? view_ : projection_;
  return kOk;
}

// Only stores the value. It is read at the next draw, so changing a state and setting it back in
// between does not split a batch.
Result Device::setRenderState(RenderState state, uint32_t value) {
  if (state >= RenderState::Count_) return kErrInvalidParams;
  renderStates_[static_cast<size_t>(state)] = value;
  return kOk;
}

Result Device::getRenderState(RenderState state, uint32_t* out) const {
  if (state >= RenderState::Count_) return kErrInvalidParams;
  *out = renderStates_[static_cast<size_t>(state)];
  return kOk;
}

Result Device::setTextureStageState(int stage, StageState state, uint32_t value) {
  if (state >= StageState::Count_ || stage < 0 || stage > 7) return kErrInvalidParams;
  // Only stage 0 exists for drawing; the later stages stay disabled.
  if (stage == 0) stageStates_[static_cast<size_t>(state)] = value;
  return kOk;
}

// Stricter than the setter: stages 1 to 7 can be set without effect but not read.
Result Device::getTextureStageState(int stage, StageState state, uint32_t* out) const {
  if (state >= StageState::Count_ || stage != 0) return kErrInvalidParams;
  *out = stageStates_[static_cast<size_t>(state)];
  return kOk;
}

// Null removes the texture. The device keeps a plain pointer, so the texture has to live as long
// as draws may use it.
Result Device::setTexture(int stage, Texture* texture) {
  if (stage < 0 || stage > 7) return kErrInvalidParams;
  if (stage == 0) texture_ = texture;
  return kOk;
}

// Clears colour only; the depth and stencil values are ignored. The flush and the count happen
// even when the flags do not ask for the colour target.
Result Device::clear(int count, const Rect* rects, uint32_t flags, uint32_t argb, float, uint32_t) {
  if (target_->epoch_ != display_->epoch_) return kErrSurfaceLost;
  flush();
  ++stats_.clears;
  if (!(flags & clearFlags::Target)) return kOk;
  // Clearing is confined to the viewport: in a 640x480 one, {600, 400, 700, 500} shrinks to {600,
  // 400, 640, 480}.
  Rect vp{viewport_.x, viewport_.y, viewport_.x + viewport_.width, viewport_.y + viewport_.height};
  auto clip = [&vp](Rect r) {
    r.left = std::max(r.left, vp.left);
    r.top = std::max(r.top, vp.top);
    r.right = std::min(r.right, vp.right);
    r.bottom = std::min(r.bottom, vp.bottom);
    return r;
  };
  if (count <= 0 || rects == nullptr) {
    target_->target_->clear(vp, argb);
    return kOk;
  }
  for (int i = 0; i < count; ++i) {
    Rect r = clip(rects[i]);
    // A rectangle outside the viewport comes out of the clipping with no positive size and is
    // skipped.
    if (r.width() > 0 && r.height() > 0) target_->target_->clear(r, argb);
  }
  return kOk;
}

Result Device::beginScene() {
  ++stats_.scenes;
  return kOk;
}

// Sends the last batch of the scene, which no later draw might push out.
Result Device::endScene() {
  flush();
  return kOk;
}

namespace {

// What stage 0 makes of one channel group: the texture, the vertex colour, the texture factor.
struct StageTerms {
  // The flagged sources are multiplied together; with none set the result is full white.
  bool texture = false, diffuse = false, factor = false;
};

StageTerms argTerms(uint32_t arg) {
  // Only the low four bits choose the source.
  switch (arg & 0xF) {
    case ta::Texture:
      return {true, false, false};
    case ta::TFactor:
      return {false, false, true};
    default:  // the diffuse colour, also as "current" on the first stage
      return {false, true, false};
  }
}

// A stage without a texture reads the texture as opaque white, except that selecting the texture
// alone passes the vertex colour: untextured geometry drawn under the opaque-white shortcut of the
// objects' states keeps the colours of its vertices.
StageTerms stageTerms(uint32_t op, uint32_t arg1, uint32_t arg2, bool hasTexture) {
  auto selected = [hasTexture](uint32_t arg) {
    StageTerms t = argTerms(arg);
    return t.texture && !hasTexture ? StageTerms{false, true, false} : t;
  };
  switch (op) {
    case top::Disable:
      return {false, true, false};
    case top::SelectArg1:
      return selected(arg1);
    case top::SelectArg2:
      return selected(arg2);
    default: {  // modulate; the other operations are not used and draw as modulate
      // A missing texture keeps its flag here, harmlessly: stateOf() does not sample without a
      // texture and channelValue() ignores the flag, so it acts as white.
      StageTerms a = argTerms(arg1), b = argTerms(arg2);
      return {a.texture || b.texture, a.diffuse || b.diffuse, a.factor || b.factor};
    }
  }
}

// The part of the stage that can be worked out per vertex. The texture is multiplied in later, by
// the backend, so a stage that uses the texture alone gets the neutral 255.
uint32_t channelValue(const StageTerms& t, uint32_t diffuse, uint32_t factor) {
  if (t.diffuse && t.factor) return detail::mul8(diffuse, factor);
  if (t.diffuse) return diffuse;
  if (t.factor) return factor;
  return 255;
}

// Whether an alpha test passes every alpha from 1 to 255: it can reject alpha 0 at most.
bool passesAllButZero(uint32_t func, uint32_t ref) {
  switch (func) {
    case cmp::Always:
      return true;
    case cmp::GreaterEqual:
      // With a reference of 1, alpha 1 still passes and only 0 fails.
      return ref <= 1;
    case cmp::Greater:
    case cmp::NotEqual:
      return ref == 0;
    case cmp::LessEqual:
      return ref >= 255;
    // Never, Less and Equal each reject some alpha from 1 to 255 for any reference up to 255; Less
    // with 255 rejects 255 itself.
    default:
      return false;
  }
}

// Whether alpha 255 passes.
bool passesOpaque(uint32_t func, uint32_t ref) {
  // Relies on a reference of at most 255, which stateOf() ensures: Less can then never pass 255,
  // and LessEqual passes it only when the reference is 255.
  switch (func) {
    case cmp::Never:
    case cmp::Less:
      return false;
    case cmp::Equal:
    case cmp::LessEqual:
      return ref == 255;
    case cmp::Greater:
    case cmp::NotEqual:
      return ref != 255;
    default:
      return true;
  }
}

// Drops what cannot change a draw's pixels: the blending and the alpha test of an opaque draw; an
// alpha test that rejects nothing but alpha 0, which source-over blending leaves unchanged anyway;
// the filtering of a texture met texel for pixel, centre on centre.
void reduceStates(detail::DrawState* s, const detail::DrawShape& shape) {
  // The texture matters only when the stage takes alpha from it. Asking may scan all its texels,
  // but comes last so that translucent vertices avoid it.
  const bool opaque = shape.opaqueVertices && (!s->alphaFromTexture || s->texture->isOpaque());
  const bool sourceOver = s->srcBlend == blend::SrcAlpha && s->destBlend == blend::InvSrcAlpha;
  const bool replaces = s->srcBlend == blend::One && s->destBlend == blend::Zero;
  // One and Zero overwrite the target, as drawing without blending does; source-over with alpha
  // 255 comes to the same, the source times 1 plus the target times 0.
  if (s->blend && (replaces || (opaque && sourceOver))) s->blend = false;
  // An opaque draw that fails its test keeps it, so that it still draws nothing. For other draws
  // source-over must be on: without blending, a pixel of alpha 0 would overwrite the target once
  // the test was gone.
  if (s->alphaTest && (opaque ? passesOpaque(s->alphaFunc, s->alphaRef)
                              : s->blend && sourceOver && passesAllButZero(s->alphaFunc, s->alphaRef)))
    s->alphaTest = false;
  if (s->texture != nullptr && shape.texelsOnPixels) s->magFilter = s->minFilter = filter::Point;
}

// Pixels a part of a batch may draw with states costlier than its own before the batch splits.
constexpr double kLargeDraw = 16384.0;

// The states that draw both `a` and `b` as they would be drawn alone: a reduction they do not
// share goes back to the original state, which draws the same pixels.
detail::DrawState sharedReductions(const detail::DrawState& a, const detail::DrawState& b,
                                   const detail::DrawState& original) {
  // Both sides come from the same original, so a field differs only where one was reduced and the
  // other was not. If `a` lost its blending and `b` kept it, the result blends, and the opaque
  // pixels of `a` come out the same.
  detail::DrawState common = a;
  if (a.blend != b.blend) common.blend = original.blend;
  if (a.alphaTest != b.alphaTest) common.alphaTest = original.alphaTest;
  if (a.magFilter != b.magFilter) common.magFilter = original.magFilter;
  if (a.minFilter != b.minFilter) common.minFilter = original.minFilter;
  return common;
}

}  // namespace

// What stage 0 makes of a vertex's colour and alpha.
struct Device::Stage {
  // The texture flags end up in the draw state, the vertex and factor flags in the vertex colours.
  StageTerms colour, alpha;
  uint32_t factor = 0;
};

// A lost target is reported ahead of bad arguments. A count of 0 is valid, and a lost texture
// refuses the draw even if the stage would not read it.
Result Device::checkDraw(VertexBuffer* buffer, int32_t start, int32_t count) const {
  if (target_->epoch_ != display_->epoch_) return kErrSurfaceLost;
  if (buffer == nullptr || start < 0 || count < 0 || start + count > buffer->count())
    return kErrInvalidParams;
  if (buffer->isLost()) return kErrSurfaceLost;
  if (texture_ != nullptr && texture_->isLost()) return kErrSurfaceLost;
  return kOk;
}

Device::Stage Device::stage() const {
  auto ss = [this](StageState s) { return stageStates_[static_cast<size_t>(s)]; };
  const bool hasTexture = texture_ != nullptr;
  return {
      stageTerms(ss(StageState::ColorOp), ss(StageState::ColorArg1), ss(StageState::ColorArg2), hasTexture),
      stageTerms(ss(StageState::AlphaOp), ss(StageState::AlphaArg1), ss(StageState::AlphaArg2), hasTexture),
      renderStates_[static_cast<size_t>(RenderState::TextureFactor)]};
}

detail::DrawState Device::stateOf(int32_t primitiveType, const Stage& stage) const {
  auto rs = [this](RenderState s) { return renderStates_[static_cast<size_t>(s)]; };
  auto ss = [this](StageState s) { return stageStates_[static_cast<size_t>(s)]; };
  detail::DrawState s;
  s.colourFromTexture = stage.colour.texture && texture_ != nullptr;
  s.alphaFromTexture = stage.alpha.texture && texture_ != nullptr;
  // A texture that is set but not read is left out, so it neither splits batches nor gets sampled.
  s.texture = s.colourFromTexture || s.alphaFromTexture ? texture_ : nullptr;
  // Points belong here because expand() turns each into a line of no length.
  s.lines =
      primitiveType == prim::LineList || primitiveType == prim::LineStrip || primitiveType == prim::PointList;
  s.blend = rs(RenderState::AlphaBlendEnable) != 0;
  s.srcBlend = rs(RenderState::SrcBlend);
  s.destBlend = rs(RenderState::DestBlend);
  s.alphaTest = rs(RenderState::AlphaTestEnable) != 0;
  s.alphaFunc = rs(RenderState::AlphaFunc);
  // Cut to 8 bits to match the range of alpha.
  s.alphaRef = rs(RenderState::AlphaRef) & 0xFF;
  s.cullMode = rs(RenderState::CullMode);
  s.magFilter = ss(StageState::MagFilter);
  s.minFilter = ss(StageState::MinFilter);
  s.addressU = ss(StageState::AddressU);
  s.addressV = ss(StageState::AddressV);
  s.dither = rs(RenderState::DitherEnable) != 0;
  // Copied, because the batch may be drawn after the caller has set other matrices.
  s.view = view_;
  s.projection = projection_;
  s.viewport = viewport_;
  return s;
}

// The world transform applied, and the colour that stage 0 gives the vertex.
Vertex Device::transformed(Vertex v, const Stage& stage) const {
  // The vertex is a row multiplied from the left, so the fourth row of the matrix holds the
  // translation: 10 in m[3][0] moves x by 10.
  if (!worldIsIdentity_) {
    const float(*m)[4] = world_.m;
    float x = v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0] + m[3][0];
    float y = v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1] + m[3][1];
    float z = v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2] + m[3][2];
    float w = v.x * m[0][3] + v.y * m[1][3] + v.z * m[2][3] + m[3][3];
    // Divides only for a projective matrix; a w of 0 is left alone to avoid dividing by zero.
    if (w != 1.0f && w != 0.0f) x /= w, y /= w, z /= w;
    v.x = x, v.y = y, v.z = z;
  }
  // Works the stage into the vertex. Under the default states with a texture, 0x80336699 becomes
  // 0xFF336699, since alpha then comes from the texture; without a texture it stays as it is.
  const uint32_t d = v.colour, f = stage.factor;
  uint32_t alpha = channelValue(stage.alpha, d >> 24, f >> 24);
  uint32_t r = channelValue(stage.colour, (d >> 16) & 0xFF, (f >> 16) & 0xFF);
  uint32_t g = channelValue(stage.colour, (d >> 8) & 0xFF, (f >> 8) & 0xFF);
  uint32_t b = channelValue(stage.colour, d & 0xFF, f & 0xFF);
  v.colour = alpha << 24 | r << 16 | g << 8 | b;
  return v;
}

// Points, strips and fans as the lists that the back ends draw; false for a type it does not know.
bool Device::expand(int32_t primitiveType, const Vertex* first, int32_t count, const Stage& stage,
                    std::vector<Vertex>* out) const {
  // The caller's vector is reused from draw to draw, so clearing it usually keeps its memory.
  out->clear();
  auto emit = [&](int32_t i) { out->push_back(transformed(first[i], stage)); };
  switch (primitiveType) {
    case prim::PointList:
      for (int32_t i = 0; i < count; ++i) emit(i), emit(i);
      return true;
    case prim::LineList:
      // A last vertex without a partner is ignored, as is an incomplete triangle in a triangle
      // list.
      for (int32_t i = 0; i + 1 < count; i += 2) emit(i), emit(i + 1);
      return true;
    case prim::LineStrip:
      for (int32_t i = 0; i + 1 < count; ++i) emit(i), emit(i + 1);
      return true;
    case prim::TriangleList:
      for (int32_t i = 0; i + 2 < count; i += 3) emit(i), emit(i + 1), emit(i + 2);
      return true;
    case prim::TriangleStrip:
      // Every second triangle of a strip is turned back to the strip's winding.
      for (int32_t i = 0; i + 2 < count; ++i) {
        // Vertices 0 1 2 3 give the triangles 0 1 2 and 2 1 3; without the swap, culling would
        // drop every second one.
        if (i % 2 == 0)
          emit(i), emit(i + 1), emit(i + 2);
        else
          emit(i + 1), emit(i), emit(i + 2);
      }
      return true;
    case prim::TriangleFan:
      // All triangles share vertex 0: four vertices give 0 1 2 and 0 2 3.
      for (int32_t i = 1; i + 1 < count; ++i) emit(0), emit(i), emit(i + 1);
      return true;
    default:
      return false;
  }
}

// Works on expanded vertices that are already in world space, so only view and projection are
// applied, in that order. A texture size of 0 stands for an untextured draw.
detail::DrawShape Device::measure(const detail::DrawState& s, const std::vector<Vertex>& vertices) const {
  return detail::DrawShape::measure(
      vertices.data(), vertices.size(), s.lines, math::multiply(view_, projection_), viewport_,
      s.texture != nullptr ? s.texture->width() : 0, s.texture != nullptr ? s.texture->height() : 0);
}

// The draw joins the batch when their states allow, else the batch goes out and the draw starts
// the next one.
void Device::join(const detail::DrawState& s, const detail::DrawState& original, double fragments) {
  Pending& p = *pending_;
  // The size is tested before the draw is added, so a batch may pass 65536 vertices by its last
  // draw.
  bool join = p.active && p.vertices.size() <= (1u << 16);
  if (join && !p.state.sameAs(s)) {
    // Draws that joined before their states were reduced still join, with only the reductions
    // they share, unless that gives a large part of them its costlier states back.
    join = p.oneOriginal && p.original.sameAs(original);
    if (join) {
      detail::DrawState common = sharedReductions(p.state, s, original);
      // Neither side may get costlier states back on many pixels. An opaque batch of 50000 pixels
      // refuses a blended draw of 200, but one of 500 pixels takes it and is blended as a whole.
      join = (common.sameAs(p.state) || p.fragments < kLargeDraw) &&
             (common.sameAs(s) || fragments < kLargeDraw);
      if (join) {
        common.bounds = p.state.bounds;
        p.state = common;
      }
    }
  }
  if (join) {
    detail::widen(&p.state.bounds, s.bounds);
    // Once a draw with other original states has joined, this stays false for the batch: no single
    // original would then suit every draw, so reductions can no longer be taken back.
    p.oneOriginal = p.oneOriginal && p.original.sameAs(original);
  } else {
    // Must run before the state is replaced, because it draws the old batch with p.state.
    flush();
    p.state = s;
    p.original = original;
    p.oneOriginal = true;
    p.fragments = 0.0;
    p.active = true;
  }
  p.fragments += fragments;
  // For both cases: after a flush the list is empty and these vertices begin the new batch.
  p.vertices.insert(p.vertices.end(), p.incoming.begin(), p.incoming.end());
}

Result Device::drawPrimitiveVB(int32_t primitiveType, VertexBuffer* buffer, int32_t start, int32_t count,
                               uint32_t) {
  // Refused draws return before anything is counted or the batch is touched.
  if (const Result checked = checkDraw(buffer, start, count); checked != kOk) return checked;
  ++stats_.draws;
  const Stage colours = stage();
  detail::DrawState s = stateOf(primitiveType, colours);
  // Fills only the incoming list, so an unknown primitive type leaves the waiting batch intact.
  if (!expand(primitiveType, buffer->vertices_.data() + start, count, colours, &pending_->incoming))
    return kErrInvalidParams;
  const detail::DrawShape shape = measure(s, pending_->incoming);
  // Counts the vertices as given, not as expanded: a strip of four adds 4, not 6.
  stats_.vertices += static_cast<uint64_t>(count);
  // Nothing of it reaches a pixel: it changes nothing, and the draws around it may still join.
  if (shape.bounds.width() <= 0 || shape.bounds.height() <= 0) return kOk;
  s.bounds = shape.bounds;
  // Taken before the reductions, so that join() can undo them.
  const detail::DrawState original = s;
  if (statesReduced) reduceStates(&s, shape);
  stats_.fragments += static_cast<uint64_t>(std::llround(shape.fragments));
  join(s, original, shape.fragments);
  return kOk;
}

// Sends the pending batch to the target and leaves the device ready for a new one; without a batch
// it does nothing, so callers need not check first.
void Device::flush() {
  if (!pending_->active) return;
  pending_->active = false;
  if (pending_->vertices.empty()) return;
  // A batch whose target has been lost is discarded, with neither a draw nor a count.
  if (target_->epoch_ == display_->epoch_ && target_->target_) {
    ++stats_.batches;
    target_->target_->draw(pending_->state, pending_->vertices.data(), pending_->vertices.size());
  }
  pending_->vertices.clear();
}

// Every combination of states is reported as drawable in a single pass.
Result Device::validateDevice(uint32_t* passes) {
  *passes = 1;
  return kOk;
}

std::vector<CapsField> Device::caps() const {
  return detail::deviceCapsRecord(display_->backend_->maxTextureSize());
}

std::vector<CapsField> Display::caps() const {
  uint32_t total = 0, free = 0;
  // The cast is needed because getAvailableVidMem() is not const, though it changes nothing in the
  // display.
  const_cast<Display*>(this)->getAvailableVidMem(surfaceCaps::Texture, &total, &free);
  return detail::displayCapsRecord(total, free);
}

}  // namespace plat::gfx
