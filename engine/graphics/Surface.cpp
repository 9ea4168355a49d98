/*
 * Creates the front and back drawing surfaces, clips and clears them, and converts their raw
 * pixels to ARGB. Both creation paths end in dumpCaps, which logs the surface description but also
 * stores it with the channel shifts that pixel conversion relies on. Full screen, the back buffer
 * is taken from the front surface's flip chain, so the front must be created first; windowed, it
 * is a separate offscreen surface. Failures of the creation calls go through KIV_CHECK.
 */
#include "engine/graphics/Surface.h"

#include <cstring>
#include <string>

#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/graphics/KivGraphics.h"
#include "platform/App.h"

KIV_REGISTER_CLASS(Surface, KivBase, Plain, nullptr);

namespace gfx = plat::gfx;

namespace {

// Pairs a capability bit with its log text. Each name starts with a space so that names can be
// appended to one another without a separator.
struct FlagName {
  uint32_t bit;
  const char* name;
};

constexpr FlagName kCaps[] = {
    {gfx::surfaceCaps::ThreeDDevice, " DDSCAPS_3DDEVICE"},
    {gfx::surfaceCaps::Alpha, " DDSCAPS_ALPHA"},
    {gfx::surfaceCaps::BackBuffer, " DDSCAPS_BACKBUFFER"},
    {gfx::surfaceCaps::Complex, " DDSCAPS_COMPLEX"},
    {gfx::surfaceCaps::Flip, " DDSCAPS_FLIP"},
    {gfx::surfaceCaps::FrontBuffer, " DDSCAPS_FRONTBUFFER"},
    {gfx::surfaceCaps::HwCodec, " DDSCAPS_HWCODEC"},
    {gfx::surfaceCaps::LiveVideo, " DDSCAPS_LIVEVIDEO"},
    {gfx::surfaceCaps::LocalVidMem, " DDSCAPS_LOCALVIDMEM"},
    {gfx::surfaceCaps::MipMap, " DDSCAPS_MIPMAP"},
    {gfx::surfaceCaps::ModeX, " DDSCAPS_MODEX"},
    {gfx::surfaceCaps::NonLocalVidMem, " DDSCAPS_NONLOCALVIDMEM"},
    {gfx::surfaceCaps::OffscreenPlain, " DDSCAPS_OFFSCREENPLAIN"},
    {gfx::surfaceCaps::Overlay, " DDSCAPS_OVERLAY"},
    {gfx::surfaceCaps::OwnDc, " DDSCAPS_OWNDC"},
    {gfx::surfaceCaps::Palette, " DDSCAPS_PALETTE"},
    {gfx::surfaceCaps::PrimarySurface, " DDSCAPS_PRIMARYSURFACE"},
    {gfx::surfaceCaps::StandardVgaMode, " DDSCAPS_STANDARDVGAMODE"},
    {gfx::surfaceCaps::SystemMemory, " DDSCAPS_SYSTEMMEMORY"},
    {gfx::surfaceCaps::Texture, " DDSCAPS_TEXTURE"},
    {gfx::surfaceCaps::VideoMemory, " DDSCAPS_VIDEOMEMORY"},
    {gfx::surfaceCaps::VideoPort, " DDSCAPS_VIDEOPORT"},
    {gfx::surfaceCaps::Visible, " DDSCAPS_VISIBLE"},
    {gfx::surfaceCaps::WriteOnly, " DDSCAPS_WRITEONLY"},
    {gfx::surfaceCaps::ZBuffer, " DDSCAPS_ZBUFFER"},
};

constexpr FlagName kCaps2[] = {
    {gfx::surfaceCaps2::CubeMap, " DDSCAPS2_CUBEMAP"},
    {gfx::surfaceCaps2::CubeMapPositiveX, " DDSCAPS2_CUBEMAP_POSITIVEX"},
    {gfx::surfaceCaps2::CubeMapNegativeX, " DDSCAPS2_CUBEMAP_NEGATIVEX"},
    {gfx::surfaceCaps2::CubeMapPositiveY, " DDSCAPS2_CUBEMAP_POSITIVEY"},
    {gfx::surfaceCaps2::CubeMapNegativeY, " DDSCAPS2_CUBEMAP_NEGATIVEY"},
    {gfx::surfaceCaps2::CubeMapPositiveZ, " DDSCAPS2_CUBEMAP_POSITIVEZ"},
    {gfx::surfaceCaps2::CubeMapNegativeZ, " DDSCAPS2_CUBEMAP_NEGATIVEZ"},
    {gfx::surfaceCaps2::CubeMapAllFaces, " DDSCAPS2_CUBEMAP_ALLFACES"},
    {gfx::surfaceCaps2::D3DTextureManage, " DDSCAPS2_D3DTEXTUREMANAGE"},
    {gfx::surfaceCaps2::DoNotPersist, " DDSCAPS2_DONOTPERSIST"},
    {gfx::surfaceCaps2::HardwareDeinterlace, " DDSCAPS2_HARDWAREDEINTERLACE"},
    {gfx::surfaceCaps2::HintAntialiasing, " DDSCAPS2_HINTANTIALIASING"},
    {gfx::surfaceCaps2::HintDynamic, " DDSCAPS2_HINTDYNAMIC"},
    {gfx::surfaceCaps2::HintStatic, " DDSCAPS2_HINTSTATIC"},
    {gfx::surfaceCaps2::MipMapSubLevel, " DDSCAPS2_MIPMAPSUBLEVEL"},
    {gfx::surfaceCaps2::Opaque, " DDSCAPS2_OPAQUE"},
    {gfx::surfaceCaps2::StereoSurfaceLeft, " DDSCAPS2_STEREOSURFACELEFT"},
    {gfx::surfaceCaps2::TextureManage, " DDSCAPS2_TEXTUREMANAGE"},
};

int32_t shiftOf(uint32_t mask) {
  // An absent channel has a zero mask, for which the loop below would never find a set bit. For
  // 0xF800 the result is 11.
  if (mask == 0) return 0;
  int32_t s = 0;
  while (((mask >> s) & 1u) == 0) ++s;
  return s;
}

// "Any of" flags (the cube-map faces) count as set when any of their bits is.
template <size_t N>
void logFlags(const char* label, uint32_t value, const FlagName (&names)[N]) {
  std::string set, clear;
  // The conditional picks which of the two strings receives the name, so each flag lands in
  // exactly one list, in table order.
  for (const FlagName& f : names) (value & f.bit ? set : clear) += f.name;
  Logger::logFrom("Surface::dumpCaps", "\t%s:%s", label, set.c_str());
  if (!clear.empty()) Logger::logFrom("Surface::dumpCaps", "\t%s %s", "(unsupported)", clear.c_str());
}

}  // namespace

Surface::Surface() = default;

Surface::~Surface() {
  // The clipper reference is dropped before the surface it was attached to.
  pClipper.reset();
  dxSurf.reset();
}

void Surface::createAsFront() {
  KivGraphics* g = kiv->pKivGraphics;
  width = g->screenWidth;
  height = g->screenHeight;
  KIV_LOG("Creating front buffer...");
  gfx::SurfaceDesc desc;
  // The descriptor's flags tell which fields are filled in, so each field set below needs its flag
  // as well.
  desc.flags = gfx::descFlags::Caps;
  desc.caps = gfx::surfaceCaps::PrimarySurface;
  if (g->bFullScreen) {
    desc.flags |= gfx::descFlags::BackBufferCount;
    // Full screen, the primary surface is created together with its back buffers as one flip
    // chain, from which createAsBack later fetches its surface.
    desc.caps |= gfx::surfaceCaps::Flip | gfx::surfaceCaps::Complex | gfx::surfaceCaps::ThreeDDevice;
    desc.backBufferCount = static_cast<uint32_t>(g->backBufferCount);
  }
  KIV_CHECK(g->dxDraw->createSurface(desc, &dxSurf),
            "kiv->pKivGraphics->dxDraw->CreateSurface(&ddsd, &dxSurf, NULL)");
  // Windowed, the primary surface is shared with the rest of the desktop, so the clipper is tied
  // to the main window. This precedes the fill so that clipping is already in place.
  if (!g->bFullScreen) {
    createClipper();
    pClipper->setWindow(plat::mainWindow());
  }
  fill(nullptr, 0);
  dumpCaps();
}

void Surface::createAsBack() {
  KIV_LOG("Creating back buffer...");
  KivGraphics* g = kiv->pKivGraphics;
  width = g->screenWidth;
  height = g->screenHeight;
  if (g->bFullScreen) {
    // This surface belongs to the front buffer's chain, so it is fetched, not created, and the
    // front surface must already exist.
    KIV_CHECK(g->pFrontSurface->dxSurf->getAttachedBackBuffer(&dxSurf),
              "kiv->pKivGraphics->pFrontSurface->dxSurf->GetAttachedSurface(&ddscaps, &dxSurf)");
  } else {
    gfx::SurfaceDesc desc;
    desc.flags = gfx::descFlags::Caps | gfx::descFlags::Width | gfx::descFlags::Height;
    desc.width = static_cast<uint32_t>(width);
    desc.height = static_cast<uint32_t>(height);
    // The 3D device capability is requested because the back buffer serves as a rendering target.
    desc.caps = gfx::surfaceCaps::OffscreenPlain | gfx::surfaceCaps::ThreeDDevice;
    KIV_CHECK(g->dxDraw->createSurface(desc, &dxSurf),
              "kiv->pKivGraphics->dxDraw->CreateSurface(&ddsd, &dxSurf, NULL)");
  }
  createClipper();
  fill(nullptr, 0);
  dumpCaps();
}

void Surface::createClipper() {
  KIV_CHECK(kiv->pKivGraphics->dxDraw->createClipper(&pClipper),
            "kiv->pKivGraphics->dxDraw->CreateClipper(0, &pClipper, NULL)");
  // Gives the new clipper the full surface as its region before it is attached, so width and
  // height must be set by then.
  setClipList(nullptr);
  dxSurf->setClipper(pClipper.get());
}

plat::Result Surface::setClipList(const gfx::Rect* rect) {
  // Null restores the whole surface. pClipper must exist, and createAsFront makes one only when
  // windowed.
  return pClipper->setClipList(rect != nullptr ? *rect : gfx::Rect{0, 0, width, height});
}

plat::Result Surface::fill(const gfx::Rect* rect, uint32_t colour) {
  return dxSurf->fill(rect, colour);
}

uint32_t Surface::getPixel(const gfx::SurfaceDesc& desc, int32_t x, int32_t y) const {
  // desc must hold a valid surface pointer and pitch, and x and y must lie inside the surface.
  // Rows are pitch bytes apart, which can be more than width times pixel size; the signed
  // arithmetic also allows a negative pitch.
  const uint8_t* p = static_cast<const uint8_t*>(desc.surface) + static_cast<ptrdiff_t>(y) * desc.pitch +
                     static_cast<ptrdiff_t>(x) * (desc.pixelFormat.bitCount / 8);
  uint32_t value = 0;
  if (desc.pixelFormat.bitCount == 32) {
    std::memcpy(&value, p, 4);
  } else if (desc.pixelFormat.bitCount == 24) {
    // On a little-endian machine the three bytes fill the low end of value, and the top byte stays
    // zero from the initialisation.
    std::memcpy(&value, p, 3);  // the byte beyond the pixel is not ours to read
  } else {
    uint16_t v16;
    std::memcpy(&v16, p, 2);
    value = v16;
  }
  // The conversion uses the masks in ddsd, not those in desc, so both must describe the same pixel
  // format and dumpCaps must have run.
  return toARGB(value);
}

uint32_t Surface::toARGB(uint32_t value) const {
  const gfx::PixelFormat& pf = ddsd.pixelFormat;
  auto channel = [value](uint32_t mask, int32_t shift) -> uint32_t {
    // A full field gives exactly 255, where scaling would stop short: a six-bit 63 would give 252.
    // A zero mask also matches, so a format without alpha reads as opaque.
    if ((value & mask) == mask) return 255;
    // Scales a field to eight bits by its number of levels. With green mask 0x07E0 and value
    // 0x0400, the field is 32 of 64 levels, the factor 4 and the result 128.
    return (((value & mask) >> shift) * (256 / ((mask >> shift) + 1))) & 0xFF;
  };
  return channel(pf.aMask, alphaShift) << 24 | channel(pf.rMask, redShift) << 16 |
         channel(pf.gMask, greenShift) << 8 | channel(pf.bMask, blueShift);
}

int32_t Surface::countBits(uint32_t mask) {
  int32_t n = 0;
  // Each round clears the lowest set bit, so 0xF800 takes five rounds and zero takes none.
  for (; mask != 0; mask &= mask - 1) ++n;
  return n;
}

void Surface::dumpCaps() {
  // Not only logging: this refreshes the stored description, and the shifts derived from it are
  // needed by toARGB. Removing the call from a creation path would break pixel reads.
  dxSurf->getSurfaceDesc(&ddsd);
  const gfx::PixelFormat& pf = ddsd.pixelFormat;
  redShift = shiftOf(pf.rMask);
  greenShift = shiftOf(pf.gMask);
  blueShift = shiftOf(pf.bMask);
  alphaShift = shiftOf(pf.aMask);

  const char* fn = "Surface::dumpCaps";
  auto u = [fn](const char* label, uint32_t v) { Logger::logFrom(fn, "\t%s: %u", label, v); };
  auto x = [fn](const char* label, uint32_t v) { Logger::logFrom(fn, "\t%s: 0x%08x", label, v); };
  u("dwWidth", ddsd.width);
  u("dwHeight", ddsd.height);
  // Optional fields are logged only when their flag says they hold a value.
  if (ddsd.flags & gfx::descFlags::Pitch) u("lPitch", static_cast<uint32_t>(ddsd.pitch));
  if (ddsd.flags & gfx::descFlags::LinearSize) u("dwLinearSize", ddsd.linearSize);
  u("dwBackBufferCount", ddsd.backBufferCount);
  if (ddsd.flags & gfx::descFlags::MipMapCount) u("dwMipMapCount", ddsd.mipMapCount);
  if (ddsd.flags & gfx::descFlags::RefreshRate) u("dwRefreshRate", ddsd.refreshRate);
  u("dwAlphaBitDepth", ddsd.alphaBitDepth);
  u("dwReserved", ddsd.reserved);
  // In DirectDraw's descriptor the overlay colour key and the empty face colour share storage, so
  // the flag decides which reading applies.
  if (ddsd.flags & gfx::descFlags::CkDestOverlay) {
    x("ddckCKDestOverlay.dwColorSpaceLowValue", ddsd.ckDestOverlay.low);
    x("ddckCKDestOverlay.dwColorSpaceHighValue", ddsd.ckDestOverlay.high);
  } else {
    x("dwEmptyFaceColor", ddsd.emptyFaceColour);
  }
  x("ddckCKDestBlt.dwColorSpaceLowValue", ddsd.ckDestBlt.low);
  x("ddckCKDestBlt.dwColorSpaceHighValue", ddsd.ckDestBlt.high);
  x("ddckCKSrcOverlay.dwColorSpaceLowValue", ddsd.ckSrcOverlay.low);
  x("ddckCKSrcOverlay.dwColorSpaceHighValue", ddsd.ckSrcOverlay.high);
  x("ddckCKSrcBlt.dwColorSpaceLowValue", ddsd.ckSrcBlt.low);
  x("ddckCKSrcBlt.dwColorSpaceHighValue", ddsd.ckSrcBlt.high);
  Logger::logFrom(fn, "ddpfPixelFormat: %s", surfaceFormatName(gfx::formatOf(pf)).c_str());
  // The bit counts give each channel's depth and the shifts its position; a 5-6-5 format logs 5,
  // 6, 5 with shifts 11, 5, 0.
  Logger::logFrom(fn, " Number of red bits: %d", countBits(pf.rMask));
  Logger::logFrom(fn, " Number of green bits: %d", countBits(pf.gMask));
  Logger::logFrom(fn, " Number of blue bits: %d", countBits(pf.bMask));
  Logger::logFrom(fn, " Number of alpha bits: %d", countBits(pf.aMask));
  Logger::logFrom(fn, " dwRShiftR: %d", redShift);
  Logger::logFrom(fn, " dwGShiftR: %d", greenShift);
  Logger::logFrom(fn, " dwBShiftR: %d", blueShift);
  Logger::logFrom(fn, " dwAShiftR: %d", alphaShift);
  logFlags("ddsCaps.dwCaps", ddsd.caps, kCaps);
  logFlags("ddsCaps.dwCaps2", ddsd.caps2, kCaps2);
  u("dwTextureStage", ddsd.textureStage);
}
