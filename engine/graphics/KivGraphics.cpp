/*
 * Brings up the display and the 3-D device, shows finished frames and writes screenshots. The
 * constructor fixes the order: settings, display object, mode list, Direct3D object, then
 * allocateDXobjects, which picks a mode, makes both surfaces, tries the device kinds and sets the
 * render state. The mode list is gathered first because chooseDisplayMode searches that string.
 * release drops the device and surfaces but keeps dxDraw and dxD3D, so allocateDXobjects can build
 * the rest anew. saveScreenshot draws with the same device, switching the render state for its
 * alpha pass and back.
 */
#include "engine/graphics/KivGraphics.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/core/MemoryImageFile.h"
#include "engine/graphics/Surface.h"
#include "engine/screen/Context.h"
#include "platform/App.h"

KIV_REGISTER_CLASS(KivGraphics, KivGraphics, Plain, nullptr);

namespace gfx = plat::gfx;

namespace {

constexpr const char* kSection = "KivGraphics";

// The device kinds in the order of the configuration's numbering, with the names the log gives them.
constexpr gfx::DeviceKind kDeviceKinds[] = {gfx::DeviceKind::TnLHal, gfx::DeviceKind::Hal,
                                            gfx::DeviceKind::Mmx, gfx::DeviceKind::Rgb};
constexpr const char* kDeviceNames[] = {"IID_IDirect3DTnLHalDevice", "IID_IDirect3DHALDevice",
                                        "IID_IDirect3DMMXDevice", "IID_IDirect3DRGBDevice"};

// The index is the format number, so the order matters: entry 2 is D3DX_SF_A8R8G8B8.
constexpr const char* kFormatNames[] = {
    "D3DX_SF_UNKNOWN",  "D3DX_SF_R8G8B8",   "D3DX_SF_A8R8G8B8", "D3DX_SF_X8R8G8B8", "D3DX_SF_R5G6B5",
    "D3DX_SF_R5G5B5",   "D3DX_SF_PALETTE4", "D3DX_SF_PALETTE8", "D3DX_SF_A1R5G5B5", "D3DX_SF_X4R4G4B4",
    "D3DX_SF_A4R4G4B4", "D3DX_SF_L8",       "D3DX_SF_A8L8",     "D3DX_SF_U8V8",     "D3DX_SF_U5V5L6",
    "D3DX_SF_U8V8L8",   "D3DX_SF_UYVY",     "D3DX_SF_YUY2",     "D3DX_SF_DXT1",     "D3DX_SF_DXT3",
    "D3DX_SF_DXT5",     "D3DX_SF_R3G3B2",   "D3DX_SF_A8",
};
// Depth formats are numbered from 256, so 259 is entry 3, D3DX_SF_Z24S8.
constexpr const char* kDepthFormatNames[] = {"D3DX_SF_Z16S0", "D3DX_SF_Z32S0", "D3DX_SF_Z15S1",
                                             "D3DX_SF_Z24S8", "D3DX_SF_S1Z15", "D3DX_SF_S8Z24"};

plat::Window* window() {
  return plat::mainWindow();
}

// One line per field of a capability record, set and clear flags by name.
void logCaps(const char* function, const std::vector<gfx::CapsField>& fields) {
  for (const gfx::CapsField& f : fields) {
    switch (f.kind) {
      case gfx::CapsField::Flags: {
        // Each flag name goes to one of the two lists. The line of set flags is logged even when
        // empty, the line of clear ones only when it has names.
        std::string set, clear;
        for (const gfx::CapsFlag& flag : f.names)
          ((f.value & flag.bit) ? set : clear) += std::string(" ") + flag.name;
        Logger::logFrom(function, "\t%s:%s", f.label, set.c_str());
        if (!clear.empty()) Logger::logFrom(function, "\t%s %s", "(unsupported)", clear.c_str());
        break;
      }
      case gfx::CapsField::Count:
        Logger::logFrom(function, "\t%s: %u", f.label, f.value);
        break;
      case gfx::CapsField::Real:
        Logger::logFrom(function, "\t%s: %f", f.label, f.real);
        break;
      case gfx::CapsField::Hex:
        Logger::logFrom(function, "\t%s: 0x%x", f.label, f.value);
        break;
    }
  }
}

}  // namespace

std::string surfaceFormatName(int32_t format) {
  if (format >= 0 && format < static_cast<int32_t>(std::size(kFormatNames))) return kFormatNames[format];
  if (format >= 256 && format < 256 + static_cast<int32_t>(std::size(kDepthFormatNames)))
    return kDepthFormatNames[format - 256];
  // Reached by negative numbers, by 23 to 255 between the two tables, and from 262 up.
  return Kiv::format("unknown(%i)", format);
}

KivGraphics::KivGraphics() {
  // Set before anything else, so that code called during construction already finds this object
  // through kiv.
  kiv->pKivGraphics = this;
  KIV_LOG("Starting...");
  readSettings();
  // Height over width, 0.75 for 800 by 600. readSettings has already replaced a zero width, so the
  // division has a usable divisor.
  aspect = static_cast<float>(fovHeight) / static_cast<float>(fovWidth);

  KIV_CHECK(gfx::Display::create(&dxDraw),
            "DirectDrawCreateEx(NULL, (LPVOID*)&dxDraw, IID_IDirectDraw7, NULL)");
  dumpCaps();
  KIV_CHECK(
      dxDraw->enumerateDevices([this](const char* d, const char* n) { DirectDrawEnumerateExCallback(d, n); }),
      "DirectDrawEnumerateEx(KivGraphics::DirectDrawEnumerateExCallback,this, "
      "DDENUM_ATTACHEDSECONDARYDEVICES "
      "|DDENUM_DETACHEDSECONDARYDEVICES | DDENUM_NONDISPLAYDEVICES )");
  dxDraw->enumerateModes([this](const gfx::DisplayMode& m) { enumModesCallback(m); });
  KIV_LOG("Available video modes: %s.", videoModes.c_str());
  KIV_CHECK(dxDraw->queryDirect3D(&dxD3D), "dxDraw->QueryInterface( IID_IDirect3D7, (VOID**)&dxD3D )");

  allocateDXobjects();

  dxD3D->enumerateTextureFormats([this](const gfx::PixelFormat& f) { enumTextureFormatsCallback(f); });
  KIV_LOG("Available texture formats: %s.", textureFormats.c_str());
  dump3DDeviceCaps();
  getMemoryStats();
  KIV_LOG("Started.");
}

KivGraphics::~KivGraphics() {
  // The device and surfaces go first, then the Direct3D object, then the display object they all
  // came from.
  release();
  dxD3D.reset();
  dxDraw.reset();
}

void KivGraphics::readSettings() {
  fovWidth = Config::readInt(kSection, "fovWidth", 800);
  fovHeight = Config::readInt(kSection, "fovHeight", 600);
  screenWidth = Config::readInt(kSection, "screenWidth", 800);
  screenHeight = Config::readInt(kSection, "screenHeight", 600);
  bpp = Config::readInt(kSection, "bpp", 32);
  textureBPP = Config::readInt(kSection, "textureBPP", 32);

  // The three alignment keys are all read before any is written back.
  const char* alignKeys[3] = {"texelAlignment.x", "texelAlignment.y", "texelAlignment.z"};
  const double alignDefaults[3] = {0.5, -0.5, 0.0};
  float* align[3] = {&texelAlignment.x, &texelAlignment.y, &texelAlignment.z};
  for (int i = 0; i < 3; ++i) {
    double value = alignDefaults[i];
    // An absent or unreadable text leaves the axis at its default.
    std::string text = Config::getText(kSection, alignKeys[i], "");
    double read;
    if (!text.empty() && readsAsDouble(text, &read)) value = read;
    *align[i] = static_cast<float>(value);
  }
  // Written back even when nothing was read, so a missing or malformed key ends up in the
  // configuration with the value in use.
  for (int i = 0; i < 3; ++i) Config::writeReal(kSection, alignKeys[i], *align[i]);

  bFullScreen = Config::readBool(kSection, "bFullScreen", true);
  bBackfaceClip = Config::readBool(kSection, "bBackfaceClip", false);
  bAlphaBlend = Config::readBool(kSection, "bAlphaBlend", true);
  bAlphaTest = Config::readBool(kSection, "bAlphaTest", true);
  bBilinearFilter = Config::readBool(kSection, "bBilinearFilter", true);
  Config::readBool(kSection, "bUseReferenceDevice", false);
  Config::readBool(kSection, "bUseHardwareTL", true);
  bUseVSync = Config::readBool(kSection, "bUseVSync", false);
  bDither = Config::readBool(kSection, "bDither", false);
  bEnableFontCache = Config::readBool(kSection, "bEnableFontCache", true);
  bBrokenAlphaOp = Config::readBool(kSection, "bBrokenAlphaOp", false);
  bTFACTORSupport = Config::readBool(kSection, "bTFACTORSupport", false);
  bSimulate256x256TextureHW = Config::readBool(kSection, "bSimulate256x256TextureHW", true);
  backBufferCount = Config::readInt(kSection, "backBufferCount", 1);
  preferredDeviceType = Config::readInt(kSection, "preferredDeviceType", 0);
  // A field of 0 has no shape: the defaults stand in.
  if (fovWidth == 0) fovWidth = 800;
  if (fovHeight == 0) fovHeight = 600;
}

// bpp is not written here, so a depth that chooseDisplayMode lowered to 16 is not recorded, while
// a fall-back size of 640 by 480 is.
void KivGraphics::saveSettings() {
  Config::writeInt(kSection, "screenWidth", screenWidth);
  Config::writeInt(kSection, "screenHeight", screenHeight);
  Config::writeBool(kSection, "bFullScreen", bFullScreen);
  Config::writeBool(kSection, "bBilinearFilter", bBilinearFilter);
  Config::writeBool(kSection, "bUseVSync", bUseVSync);
  Config::writeReal(kSection, "texelAlignment.x", texelAlignment.x);
  Config::writeReal(kSection, "texelAlignment.y", texelAlignment.y);
  Config::writeReal(kSection, "texelAlignment.z", texelAlignment.z);
}

void KivGraphics::DirectDrawEnumerateExCallback(const char* description, const char* driverName) {
  Logger::logFrom("KivGraphics::DirectDrawEnumerateExCallback", "DirectDraw device: %s (%s)", description,
                  driverName);
}

void KivGraphics::enumModesCallback(const gfx::DisplayMode& mode) {
  // The trailing space separates the entries, as in "800x600x32 "; isModeAvailable splits the
  // string on it.
  videoModes += Kiv::format("%dx%dx%d ", mode.width, mode.height, mode.bpp);
}

void KivGraphics::enumTextureFormatsCallback(const gfx::PixelFormat& format) {
  textureFormats += surfaceFormatName(gfx::formatOf(format)) + " ";
}

bool KivGraphics::isModeAvailable(int32_t width, int32_t height, int32_t bits) const {
  std::string wanted =
      bits != 0 ? Kiv::format("%dx%dx%d", width, height, bits) : Kiv::format("%dx%dx", width, height);
  std::istringstream entries(videoModes);
  std::string entry;
  while (entries >> entry) {
    // Whole entries are compared, so 640x480x1 does not match 640x480x16. For a depth of 0 the
    // entry must begin with the wanted text, whose final x keeps a height of 48 from matching 480.
    if (bits != 0 ? entry == wanted : entry.rfind(wanted, 0) == 0) return true;
  }
  return false;
}

// Keeps the wanted size as long as possible: first at 16 bits, then 640 by 480 at the wanted
// depth, then 640 by 480 at 16. If 1024x768x32 is not listed but 1024x768x16 is, only bpp changes.
// The result overwrites the members, which the mode change and the viewport then read; when
// nothing matches they stay as they were and are tried anyway.
void KivGraphics::chooseDisplayMode() {
  if (isModeAvailable(screenWidth, screenHeight, bpp)) return;
  if (isModeAvailable(screenWidth, screenHeight, 16)) {
    bpp = 16;
  } else if (isModeAvailable(640, 480, bpp)) {
    screenWidth = 640;
    screenHeight = 480;
  } else if (isModeAvailable(640, 480, 16)) {
    screenWidth = 640;
    screenHeight = 480;
    bpp = 16;
  } else {
    Logger::logFrom("KivGraphics::allocateDXobjects", "WARNING! No matching video modes found.");
  }
  Logger::logFrom("KivGraphics::allocateDXobjects", "Desired mode cannot be found, best match is %dx%dx%d.",
                  screenWidth, screenHeight, bpp);
}

// Overwrites the surface pointers without deleting what they held, so a repeated call needs
// release before it.
void KivGraphics::allocateDXobjects() {
  plat::Window* w = window();
  if (w != nullptr) {
    if (!bFullScreen) w->setCaptionStyle(true);
    w->placeClientCentred(screenWidth, screenHeight);
  }
  // DirectDraw wants the cooperative level set before the display mode is changed or surfaces are
  // made.
  KIV_CHECK(
      dxDraw->setCooperativeLevel(w, bFullScreen),
      "dxDraw->SetCooperativeLevel(FASTWINDOWHANDLE, (bFullScreen)? (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN) : "
      "(DDSCL_NORMAL) )");
  // A window lives in the desktop's mode, so the mode list is searched and a mode set in full
  // screen only.
  if (bFullScreen) {
    KIV_LOG("Desired display mode is %dx%dx%d.", screenWidth, screenHeight, bpp);
    chooseDisplayMode();
    KIV_CHECK(dxDraw->setDisplayMode(screenWidth, screenHeight, bpp),
              "dxDraw->SetDisplayMode(screenWidth,screenHeight,bpp,0 ,0 )");
    KIV_LOG("Display mode has been set to %dx%dx%d.", screenWidth, screenHeight, bpp);
  }

  pFrontSurface = new Surface();
  pFrontSurface->createAsFront();
  pBackSurface = new Surface();
  pBackSurface->createAsBack();
  resetGammaRamp();

  // The preferred kind first, then every kind in turn (so a failing preferred kind is tried twice).
  int tries[5];
  // A preference of 2 gives the order 2, 0, 1, 2, 3; one outside 0 to 3 gives just 0, 1, 2, 3.
  int n = 0;
  if (preferredDeviceType >= 0 && preferredDeviceType <= 3) tries[n++] = preferredDeviceType;
  for (int k = 0; k < 4; ++k) tries[n++] = k;
  // Also the loop's success mark: it stays null until a device is made, then points into
  // kDeviceKinds, and the remaining tries are skipped.
  deviceGuid = nullptr;
  for (int i = 0; i < n && deviceGuid == nullptr; ++i) {
    int k = tries[i];
    KIV_LOG("Trying to create 3D device: %s.", kDeviceNames[k]);
    // The back surface is the render target, so it has to exist by now.
    plat::Result r = dxD3D->createDevice(kDeviceKinds[k], pBackSurface->dxSurf.get(), &dxDevice);
    if (plat::failed(r))
      KIV_LOG("Failed (%s).", hresultToString(r).c_str());
    else
      deviceGuid = &kDeviceKinds[k];
  }
  if (deviceGuid == nullptr) KIV_ERROR("Could not create a suitable 3D device.");

  // Built only here because chooseDisplayMode may have changed the screen size.
  gfx::Viewport vp{0, 0, screenWidth, screenHeight, 0.0f, 1.0f};
  KIV_CHECK(dxDevice->setViewport(vp), "dxDevice->SetViewport(&vp)");
  dxD3D->evictManagedTextures();
  // A new device starts with default states, so they have to be set after each creation.
  setGlobalRenderState();
}

void KivGraphics::resetGammaRamp() {
  // In a window the desktop's gamma is left alone.
  if (!bFullScreen || pFrontSurface == nullptr) return;
  gfx::GammaControl* gamma = pFrontSurface->dxSurf->gammaControl();
  if (gamma == nullptr) return;
  uint16_t ramp[256];
  // A straight line for all three channels: entry 128 gives 32768 and entry 255 gives 65280, which
  // still fits 16 bits.
  for (int i = 0; i < 256; ++i) ramp[i] = static_cast<uint16_t>(i * 256);
  gamma->setRamp(ramp, ramp, ramp);
}

void KivGraphics::setGlobalRenderState() {
  using gfx::RenderState;
  using gfx::StageState;
  gfx::Device* d = dxDevice.get();
  // The view is 2 wide and 2 * aspect high at the near plane, distance 1, and grows with distance:
  // at 400 it spans 800 by 600 units when aspect is 0.75.
  d->setTransform(gfx::TransformType::Projection,
                  plat::math::perspectiveLH(2.0f, 2.0f * aspect, 1.0f, 1048576.0f));
  // With lighting off, the vertex colours themselves reach the texture stage as its diffuse
  // argument.
  d->setRenderState(RenderState::Lighting, 0);
  d->setRenderState(RenderState::DitherEnable, bDither);
  d->setRenderState(RenderState::AlphaBlendEnable, bAlphaBlend);
  d->setRenderState(RenderState::SrcBlend, gfx::blend::SrcAlpha);
  d->setRenderState(RenderState::DestBlend, gfx::blend::InvSrcAlpha);
  // Together with GreaterEqual, a reference of 1 rejects just alpha 0, pixels that blending would
  // leave unchanged anyway.
  d->setRenderState(RenderState::AlphaRef, 1);
  d->setRenderState(RenderState::AlphaTestEnable, bAlphaTest);
  d->setRenderState(RenderState::AlphaFunc, gfx::cmp::GreaterEqual);
  // Without this call the device keeps its default culling, which would drop a quad mirrored by a
  // negative width.
  if (!bBackfaceClip) d->setRenderState(RenderState::CullMode, gfx::cull::None);

  uint32_t arg2 = bTFACTORSupport ? gfx::ta::TFactor : gfx::ta::Diffuse;
  // In the mask pass the colour comes from arg2 alone, while alpha is still texture times arg2.
  // White at alpha 128 blended over black therefore leaves about 128 in the colour channels: the
  // coverage that applyAlphaPass reads.
  if (bAlphaMaskPass) {
    d->setTextureStageState(0, StageState::ColorOp, gfx::top::SelectArg2);
    // Makes arg2 white when it is the texture factor.
    d->setRenderState(RenderState::TextureFactor, 0xFFFFFFFF);
  } else {
    d->setTextureStageState(0, StageState::ColorOp, gfx::top::Modulate);
  }
  d->setTextureStageState(0, StageState::ColorArg1, gfx::ta::Texture);
  d->setTextureStageState(0, StageState::ColorArg2, arg2);
  d->setTextureStageState(0, StageState::AlphaOp, gfx::top::Modulate);
  d->setTextureStageState(0, StageState::AlphaArg1, gfx::ta::Texture);
  d->setTextureStageState(0, StageState::AlphaArg2, arg2);
  d->setTextureStageState(0, StageState::AddressU, gfx::address::Wrap);
  d->setTextureStageState(0, StageState::AddressV, gfx::address::Wrap);
  uint32_t filterMode = bBilinearFilter ? gfx::filter::Linear : gfx::filter::Point;
  d->setTextureStageState(0, StageState::MagFilter, filterMode);
  d->setTextureStageState(0, StageState::MinFilter, filterMode);

  uint32_t passes = 0;
  // Asked last because the answer depends on the stage states set above; a failure is only logged.
  plat::Result r = d->validateDevice(&passes);
  KIV_LOG("Device validation: %s (%s, %d passes required).", plat::failed(r) ? "FAILED" : "PASSED",
          hresultToString(r).c_str(), static_cast<int>(passes));
}

void KivGraphics::present() {
  plat::Result r;
  // Repeats the flip or blit while an earlier one is still in progress, so the call can hold up
  // the frame for that long.
  do {
    if (bFullScreen)
      r = pFrontSurface->dxSurf->flip(!bUseVSync);
    else
      r = pFrontSurface->dxSurf->blitToWindow(pBackSurface->dxSurf.get(), window());
  } while (r == plat::kErrWasStillDrawing);
  // A lost surface is not restored here; kiv is told and takes over.
  if (r == plat::kErrSurfaceLost) kiv->onFocusLost();
}

// Pointers are cleared as their objects go, so a second call, such as the destructor's after an
// earlier release, finds nothing left to delete.
void KivGraphics::release() {
  // Back to the normal level, which gives up exclusive full screen before the surfaces go.
  if (dxDraw) dxDraw->setCooperativeLevel(window(), false);
  // The device draws into the back surface, so it goes before that surface does.
  dxDevice.reset();
  deviceGuid = nullptr;
  delete pBackSurface;
  pBackSurface = nullptr;
  delete pFrontSurface;
  pFrontSurface = nullptr;
}

// Merges two renderings: pixels holds the colours copied earlier, the back surface now holds the
// mask pass. On a failed lock pixels is left untouched.
bool KivGraphics::applyAlphaPass(uint32_t* pixels) {
  gfx::SurfaceDesc desc;
  if (plat::failed(pBackSurface->dxSurf->lock(&desc))) return false;
  const int32_t w = pBackSurface->width, h = pBackSurface->height;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint32_t& p = pixels[static_cast<size_t>(y) * w + x];
      uint32_t coverage = (pBackSurface->getPixel(desc, x, y) >> 16) & 0xFF;
      uint32_t out = coverage << 24;
      // 0 and 255 skip the division: 0 has no inverse, and at 255 the colour is already as drawn.
      if (coverage > 0 && coverage < 255) {
        // Undo the blend over black, so that the colour shows as drawn once its alpha is applied.
        float f = 1.0f / (static_cast<float>(coverage) * 0.003921569f);
        for (int shift = 0; shift < 24; shift += 8) {
          // At coverage 128 the factor is about 1.99: a channel of 100 becomes 199, and one of 200
          // would become 398 and is capped at 255.
          auto c = static_cast<int32_t>(static_cast<float>((p >> shift) & 0xFF) * f);
          out |= static_cast<uint32_t>(std::min(255, c)) << shift;
        }
      } else {
        out |= p & 0x00FFFFFF;
      }
      p = out;
    }
  pBackSurface->dxSurf->unlock();
  return true;
}

void KivGraphics::saveScreenshot(const std::string& fileName, Context* sceneRoot) {
  if (pBackSurface == nullptr || !pBackSurface->dxSurf) return;
  const int32_t w = pBackSurface->width, h = pBackSurface->height;
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);

  gfx::SurfaceDesc desc;
  // The colours are copied out first, because the TGA branch draws over the back buffer.
  if (plat::failed(pBackSurface->dxSurf->lock(&desc))) return;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      pixels[static_cast<size_t>(y) * w + x] = pBackSurface->getPixel(desc, x, y);
  pBackSurface->dxSurf->unlock();

  // Points into pixels itself, so the alpha that applyAlphaPass merges in place reaches saveTGA
  // without another copy.
  const auto* bytes = reinterpret_cast<const uint8_t*>(pixels.data());
  // The ending is looked for anywhere in the name, so "a.tga.bmp" is saved as TGA. A name with
  // none of the three writes no file.
  if (fileName.find(".tga") != std::string::npos) {
    // Set before setGlobalRenderState, which reads it to choose the colour operation.
    bAlphaMaskPass = true;
    setGlobalRenderState();
    // Black, so that pixels nothing is drawn on read back as coverage 0.
    dxDevice->clear(0, nullptr, gfx::clearFlags::Target, 0xFF000000, 1.0f, 0);
    dxDevice->beginScene();
    if (sceneRoot != nullptr) sceneRoot->renderFrame();
    dxDevice->endScene();
    // Normal drawing is restored before the read-back, so the early return on a failed lock does
    // not leave the mask state on.
    bAlphaMaskPass = false;
    setGlobalRenderState();
    if (!applyAlphaPass(pixels.data())) return;
    MemoryImageFile::saveTGA(fileName, bytes, w, h);
  } else if (fileName.find(".bmp") != std::string::npos) {
    MemoryImageFile::saveBMP(fileName, bytes, w, h);
  } else if (fileName.find(".jpg") != std::string::npos) {
    MemoryImageFile::saveJPG(fileName, 60, bytes, w, h);
  }
}

void KivGraphics::dumpCaps() {
  KIV_LOG("DirectDraw caps:");
  logCaps("KivGraphics::dumpCaps", dxDraw->caps());
}

// Needs dxDevice, so it can run only between allocateDXobjects and release.
void KivGraphics::dump3DDeviceCaps() {
  KIV_LOG("Direct3DDevice caps:");
  logCaps("KivGraphics::dump3DDeviceCaps", dxDevice->caps());
}

void KivGraphics::getMemoryStats() {
  uint32_t total = 0, free = 0;
  dxDraw->getAvailableVidMem(gfx::surfaceCaps::Texture, &total, &free);
  KIV_LOG("Memory remaining: %d total, %d free for textures.", static_cast<int>(total),
          static_cast<int>(free));
  textureMemoryTotal = static_cast<int32_t>(total);
  textureMemoryFree = static_cast<int32_t>(free);
}
