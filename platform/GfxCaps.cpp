// The capability reports of our display and device, in the shape of the old interfaces' records:
// each flag field lists the flag names that the log shows, "+" marking the ones our device has.
// Nothing but the log reads them.
#include <initializer_list>

#include "platform/GfxBackend.h"

namespace plat::gfx::detail {

namespace {

// Builds two fixed reports as lists of labelled fields: one for the display, one for the 3-D
// device. Four small makers fill one field each, and the two record functions at the end string
// their results together in the order the report shows them. Flag names come from macros that
// expand to string literals, so a list needed under several labels is written once, and a leading
// "+" in the literal itself says that the flag is set. Apart from the two video memory figures and
// the largest texture size, which the callers pass in, everything is constant, and no state is
// kept between calls.
CapsField flags(const char* label, std::initializer_list<const char*> names) {
  // The value starts at zero because the loop ORs bits into it; a list with no "+" in it, such as
  // CKEY_CAPS, therefore reports 0 but still carries all its names.
  CapsField f{label, CapsField::Flags, 0, 0.0, {}};
  // A flag's bit is its place in the list, counted from the lowest, and not a number taken from
  // the old interface's headers. Inserting, removing or reordering a name therefore moves the bits
  // of the names after it. In the dwMiscCaps list the first three of six names carry "+", so the
  // value is 1 | 2 | 4 = 7.
  uint32_t bit = 1;
  for (const char* n : names) {
    bool set = n[0] == '+';
    // The name is kept without its mark by pointing one character further into the same text. No
    // characters are copied, so the names must outlive the field; string literals do, but a
    // temporary string's buffer would dangle. Unset names are kept too, so that the report can
    // list what is absent.
    f.names.push_back({bit, set ? n + 1 : n});
    if (set) f.value |= bit;
    // A field has room for 32 names. A 33rd would get bit 0, since the shift pushes the one out of
    // the 32-bit word, and its "+" would then set nothing. The longest list here, BLT_CAPS, has
    // 31.
    bit <<= 1;
  }
  return f;
}

// The number goes into value, while real stays zero and names stays empty; a reader must look at
// kind first to know which member counts. The initialisers follow the member order of CapsField,
// so changing that order means changing all four makers.
CapsField count(const char* label, uint32_t value) {
  return {label, CapsField::Count, value, 0.0, {}};
}

// The one maker that fills the real member, with value left at zero. It carries limits that may be
// negative or too large for 32 bits, such as -8192.0 or 1e10.
CapsField real(const char* label, double value) {
  return {label, CapsField::Real, 0, value, {}};
}

// Stored just as a count is; only the kind differs, and it asks for the value to be shown in
// hexadecimal.
CapsField hex(const char* label, uint32_t value) {
  return {label, CapsField::Hex, value, 0.0, {}};
}

// A bare list without braces, so the place of use supplies them: {BLT_CAPS}. The "+" entries stand
// at places 0, 6, 8, 9, 13, 15 and 19, which makes the value 0x8A341. Five fields of the display
// record share this list, so moving one "+" changes all five. The macros ignore the namespace
// around them and hold to the end of the file.
#define BLT_CAPS                                                                                          \
  "+DDCAPS_3D", "DDCAPS_ALIGNBOUNDARYDEST", "DDCAPS_ALIGNBOUNDARYSRC", "DDCAPS_ALIGNSIZEDEST",            \
      "DDCAPS_ALIGNSIZESRC", "DDCAPS_ALIGNSTRIDE", "+DDCAPS_ALPHA", "DDCAPS_BANKSWITCHED", "+DDCAPS_BLT", \
      "+DDCAPS_BLTCOLORFILL", "DDCAPS_BLTDEPTHFILL", "DDCAPS_BLTFOURCC", "DDCAPS_BLTQUEUE",               \
      "+DDCAPS_BLTSTRETCH", "DDCAPS_CANBLTSYSMEM", "+DDCAPS_CANCLIP", "DDCAPS_CANCLIPSTRETCHED",          \
      "DDCAPS_COLORKEY", "DDCAPS_COLORKEYHWASSIST", "+DDCAPS_GDI", "DDCAPS_NOHARDWARE", "DDCAPS_OVERLAY", \
      "DDCAPS_OVERLAYCANTCLIP", "DDCAPS_OVERLAYFOURCC", "DDCAPS_OVERLAYSTRETCH", "DDCAPS_PALETTE",        \
      "DDCAPS_PALETTEVSYNC", "DDCAPS_READSCANLINE", "DDCAPS_VBI", "DDCAPS_ZBLTS", "DDCAPS_ZOVERLAYS"
// Shared by dwCaps2, dwSVBCaps2 and dwNLVBCaps2. The marks at places 7, 8, 14, 18, 19 and 22 give
// 0x4C4180.
#define BLT_CAPS2                                                                                        \
  "DDCAPS2_AUTOFLIPOVERLAY", "DDCAPS2_CANBOBHARDWARE", "DDCAPS2_CANBOBINTERLEAVED",                      \
      "DDCAPS2_CANBOBNONINTERLEAVED", "DDCAPS2_CANCALIBRATEGAMMA", "DDCAPS2_CANDROPZ16BIT",              \
      "DDCAPS2_CANFLIPODDEVEN", "+DDCAPS2_CANMANAGETEXTURE", "+DDCAPS2_CANRENDERWINDOWED",               \
      "DDCAPS2_CERTIFIED", "DDCAPS2_COLORCONTROLOVERLAY", "DDCAPS2_COLORCONTROLPRIMARY",                 \
      "DDCAPS2_COPYFOURCC", "DDCAPS2_FLIPINTERVAL", "+DDCAPS2_FLIPNOVSYNC", "DDCAPS2_NO2DDURING3DSCENE", \
      "DDCAPS2_NONLOCALVIDMEM", "DDCAPS2_NONLOCALVIDMEMCAPS", "+DDCAPS2_NOPAGELOCKREQUIRED",             \
      "+DDCAPS2_PRIMARYGAMMA", "DDCAPS2_STEREO", "DDCAPS2_VIDEOPORT", "+DDCAPS2_WIDESURFACES"
// No entry is marked, so every colour-key field reads 0. This fits the device's draw state, which
// has no colour key: transparency goes through alpha test and blending.
#define CKEY_CAPS                                                                          \
  "DDCKEYCAPS_DESTBLT", "DDCKEYCAPS_DESTBLTCLRSPACE", "DDCKEYCAPS_DESTBLTCLRSPACEYUV",     \
      "DDCKEYCAPS_DESTBLTYUV", "DDCKEYCAPS_DESTOVERLAY", "DDCKEYCAPS_DESTOVERLAYCLRSPACE", \
      "DDCKEYCAPS_DESTOVERLAYONEACTIVE", "DDCKEYCAPS_NOCOSTOVERLAY", "DDCKEYCAPS_SRCBLT",  \
      "DDCKEYCAPS_SRCBLTCLRSPACE", "DDCKEYCAPS_SRCBLTCLRSPACEYUV", "DDCKEYCAPS_SRCBLTYUV", \
      "DDCKEYCAPS_SRCOVERLAY", "DDCKEYCAPS_SRCOVERLAYCLRSPACE", "DDCKEYCAPS_SRCOVERLAYONEACTIVE"
// The marks at places 1 and 7 to 10 give 0x782: stretching and shrinking on both axes, without
// mirroring, rotation or overlays.
#define FX_CAPS                                                                                             \
  "DDFXCAPS_BLTALPHA", "+DDFXCAPS_BLTARITHSTRETCHY", "DDFXCAPS_BLTFILTER", "DDFXCAPS_BLTMIRRORLEFTRIGHT",   \
      "DDFXCAPS_BLTMIRRORUPDOWN", "DDFXCAPS_BLTROTATION", "DDFXCAPS_BLTROTATION90", "+DDFXCAPS_BLTSHRINKX", \
      "+DDFXCAPS_BLTSHRINKY", "+DDFXCAPS_BLTSTRETCHX", "+DDFXCAPS_BLTSTRETCHY", "DDFXCAPS_OVERLAYALPHA",    \
      "DDFXCAPS_OVERLAYFILTER", "DDFXCAPS_OVERLAYSTRETCHX", "DDFXCAPS_OVERLAYSTRETCHY"
// Each argument is a mark for one depth from 1 to 16 bits, and must be a string literal because it
// is joined to the name after it by literal concatenation. A "+" as the fourth argument makes
// "+DDBD_8", which flags() turns into bit 1 << 3. The 24 and 32 bit depths take no argument, so
// they can't be marked through this macro.
#define BIT_DEPTHS(a, b, c, d, e) \
  a "DDBD_1", b "DDBD_2", c "DDBD_4", d "DDBD_8", e "DDBD_16", "DDBD_24", "DDBD_32"

// Expands to twelve fields separated by commas, with none at the end, so it stands as one entry in
// an initialiser list. The prefix must be a string literal, as it is joined to each label:
// "dpcTriCaps" gives "dpcTriCaps.dwMiscCaps". The depth comparisons carry no mark and read 0,
// while the eight alpha comparisons are all marked and read 0xFF. The marked comparisons, filters
// and address modes match the cmp, filter and address values of Gfx.h; keep them in step when one
// of those changes.
#define TRI_CAPS(prefix)                                                                                     \
  flags(prefix ".dwMiscCaps",                                                                                \
        {"+D3DPMISCCAPS_CULLCCW", "+D3DPMISCCAPS_CULLCW", "+D3DPMISCCAPS_CULLNONE",                          \
         "D3DPMISCCAPS_LINEPATTERNREP", "D3DPMISCCAPS_MASKZ", "D3DPMISCCAPS_CONFORMANT"}),                   \
      flags(prefix ".dwRasterCaps",                                                                          \
            {"D3DPRASTERCAPS_ANISOTROPY", "D3DPRASTERCAPS_ANTIALIASEDGES", "+D3DPRASTERCAPS_DITHER",         \
             "D3DPRASTERCAPS_FOGRANGE", "D3DPRASTERCAPS_FOGTABLE", "D3DPRASTERCAPS_FOGVERTEX",               \
             "D3DPRASTERCAPS_MIPMAPLODBIAS", "D3DPRASTERCAPS_PAT", "D3DPRASTERCAPS_STIPPLE",                 \
             "+D3DPRASTERCAPS_SUBPIXEL", "D3DPRASTERCAPS_WBUFFER", "D3DPRASTERCAPS_WFOG",                    \
             "D3DPRASTERCAPS_ZBIAS", "D3DPRASTERCAPS_ZFOG", "D3DPRASTERCAPS_ZTEST"}),                        \
      flags(prefix ".dwZCmpCaps",                                                                            \
            {"D3DPCMPCAPS_ALWAYS", "D3DPCMPCAPS_EQUAL", "D3DPCMPCAPS_GREATER", "D3DPCMPCAPS_GREATEREQUAL",   \
             "D3DPCMPCAPS_LESS", "D3DPCMPCAPS_LESSEQUAL", "D3DPCMPCAPS_NEVER", "D3DPCMPCAPS_NOTEQUAL"}),     \
      flags(prefix ".dwSrcBlendCaps", BLEND_CAPS), flags(prefix ".dwDestBlendCaps", BLEND_CAPS),             \
      flags(                                                                                                 \
          prefix ".dwAlphaCmpCaps",                                                                          \
          {"+D3DPCMPCAPS_ALWAYS", "+D3DPCMPCAPS_EQUAL", "+D3DPCMPCAPS_GREATER", "+D3DPCMPCAPS_GREATEREQUAL", \
           "+D3DPCMPCAPS_LESS", "+D3DPCMPCAPS_LESSEQUAL", "+D3DPCMPCAPS_NEVER", "+D3DPCMPCAPS_NOTEQUAL"}),   \
      flags(prefix ".dwShadeCaps", {"D3DPSHADECAPS_ALPHAFLATBLEND", "+D3DPSHADECAPS_ALPHAGOURAUDBLEND",      \
                                    "D3DPSHADECAPS_COLORFLATRGB", "+D3DPSHADECAPS_COLORGOURAUDRGB",          \
                                    "D3DPSHADECAPS_FOGGOURAUD", "D3DPSHADECAPS_SPECULARGOURAUDRGB"}),        \
      flags(prefix ".dwTextureCaps",                                                                         \
            {"+D3DPTEXTURECAPS_ALPHA", "D3DPTEXTURECAPS_ALPHAPALETTE", "+D3DPTEXTURECAPS_BORDER",            \
             "D3DPTEXTURECAPS_COLORKEYBLEND", "D3DPTEXTURECAPS_CUBEMAP", "+D3DPTEXTURECAPS_PERSPECTIVE",     \
             "+D3DPTEXTURECAPS_POW2", "D3DPTEXTURECAPS_PROJECTED", "D3DPTEXTURECAPS_SQUAREONLY",             \
             "+D3DPTEXTURECAPS_TEXREPEATNOTSCALEDBYSIZE", "+D3DPTEXTURECAPS_TRANSPARENCY"}),                 \
      flags(prefix ".dwTextureFilterCaps",                                                                   \
            {"+D3DPTFILTERCAPS_LINEAR", "D3DPTFILTERCAPS_LINEARMIPLINEAR",                                   \
             "D3DPTFILTERCAPS_LINEARMIPNEAREST", "D3DPTFILTERCAPS_MIPLINEAR", "D3DPTFILTERCAPS_MIPNEAREST",  \
             "+D3DPTFILTERCAPS_NEAREST", "D3DPTFILTERCAPS_MAGFANISOTROPIC", "+D3DPTFILTERCAPS_MAGFLINEAR",   \
             "+D3DPTFILTERCAPS_MAGFPOINT", "D3DPTFILTERCAPS_MINFANISOTROPIC", "+D3DPTFILTERCAPS_MINFLINEAR", \
             "+D3DPTFILTERCAPS_MINFPOINT", "D3DPTFILTERCAPS_MIPFLINEAR", "D3DPTFILTERCAPS_MIPFPOINT"}),      \
      flags(prefix ".dwTextureAddressCaps",                                                                  \
            {"+D3DPTADDRESSCAPS_BORDER", "+D3DPTADDRESSCAPS_CLAMP", "+D3DPTADDRESSCAPS_INDEPENDENTUV",       \
             "+D3DPTADDRESSCAPS_MIRROR", "+D3DPTADDRESSCAPS_WRAP"}),                                         \
      count(prefix ".dwStippleWidth", 0), count(prefix ".dwStippleHeight", 0)
// Unlike the lists above, this one brings its own braces, because TRI_CAPS passes it straight to
// flags(). It may be defined after TRI_CAPS since a macro's body is expanded only where it is
// used, further down. The eleven marked names are the eleven factors of namespace blend; the two
// BOTH names ahead of them are unmarked, so the value is 0x1FFC.
#define BLEND_CAPS                                                                                \
  {                                                                                               \
    "D3DPBLENDCAPS_BOTHINVSRCALPHA", "D3DPBLENDCAPS_BOTHSRCALPHA", "+D3DPBLENDCAPS_DESTALPHA",    \
        "+D3DPBLENDCAPS_DESTCOLOR", "+D3DPBLENDCAPS_INVDESTALPHA", "+D3DPBLENDCAPS_INVDESTCOLOR", \
        "+D3DPBLENDCAPS_INVSRCALPHA", "+D3DPBLENDCAPS_INVSRCCOLOR", "+D3DPBLENDCAPS_ONE",         \
        "+D3DPBLENDCAPS_SRCALPHA", "+D3DPBLENDCAPS_SRCALPHASAT", "+D3DPBLENDCAPS_SRCCOLOR",       \
        "+D3DPBLENDCAPS_ZERO"                                                                     \
  }

}  // namespace

// The two memory figures are reported as given, without a check that the free part is within the
// total. The dwSVB, dwVSB, dwSSB and dwNLVB groups repeat the lists of the first fields, so each
// kind of copy reports the same abilities.
std::vector<CapsField> displayCapsRecord(uint32_t vidMemTotal, uint32_t vidMemFree) {
  return {
      flags("dwCaps", {BLT_CAPS}),
      flags("dwCaps2", {BLT_CAPS2}),
      flags("dwCKeyCaps", {CKEY_CAPS}),
      flags("dwFXCaps", {FX_CAPS}),
      flags("dwFXAlphaCaps", {"DDFXALPHACAPS_BLTALPHAEDGEBLEND", "DDFXALPHACAPS_BLTALPHAPIXELS",
                              "DDFXALPHACAPS_BLTALPHAPIXELSNEG", "DDFXALPHACAPS_BLTALPHASURFACES",
                              "DDFXALPHACAPS_BLTALPHASURFACESNEG", "DDFXALPHACAPS_OVERLAYALPHAEDGEBLEND",
                              "DDFXALPHACAPS_OVERLAYALPHAPIXELS", "DDFXALPHACAPS_OVERLAYALPHASURFACES"}),
      flags("dwPalCaps",
            {"DDPCAPS_1BIT", "DDPCAPS_2BIT", "DDPCAPS_4BIT", "DDPCAPS_8BIT", "DDPCAPS_8BITENTRIES",
             "DDPCAPS_ALPHA", "DDPCAPS_ALLOW256", "DDPCAPS_PRIMARYSURFACE", "DDPCAPS_VSYNC"}),
      flags("dwSWCaps", {"DDSVCAPS_STEREOSEQUENTIAL"}),
      flags("dwAlphaBltConstBitDepths", {BIT_DEPTHS("", "", "", "", "")}),
      flags("dwAlphaBltPixelBitDepths", {BIT_DEPTHS("", "", "", "+", "")}),
      flags("dwAlphaBltSurfaceBitDepths", {BIT_DEPTHS("", "", "", "+", "")}),
      flags("dwAlphaOverlayConstBitDepths", {BIT_DEPTHS("", "", "", "", "")}),
      flags("dwAlphaOverlayPixelBitDepths", {BIT_DEPTHS("", "", "", "", "")}),
      flags("dwAlphaOverlaySurfaceBitDepths", {BIT_DEPTHS("", "", "", "", "")}),
      count("dwVidMemTotal", vidMemTotal),
      count("dwVidMemFree", vidMemFree),
      count("dwMaxVisibleOverlays", 0),
      count("dwCurrVisibleOverlays", 0),
      count("dwNumFourCCCodes", 0),
      count("dwAlignBoundarySrc", 0),
      count("dwAlignSizeSrc", 0),
      count("dwAlignBoundaryDest", 0),
      count("dwAlignSizeDest", 0),
      count("dwAlignStrideAlign", 0),
      count("dwMinOverlayStretch", 0),
      count("dwMaxOverlayStretch", 0),
      flags("dwSVBCaps", {BLT_CAPS}),
      flags("dwSVBCaps2", {BLT_CAPS2}),
      flags("dwSVBCKeyCaps", {CKEY_CAPS}),
      flags("dwSVBFXCaps", {FX_CAPS}),
      flags("dwVSBCaps", {BLT_CAPS}),
      flags("dwVSBCKeyCaps", {CKEY_CAPS}),
      flags("dwVSBFXCaps", {FX_CAPS}),
      flags("dwSSBCaps", {BLT_CAPS}),
      flags("dwSSBCKeyCaps", {CKEY_CAPS}),
      flags("dwSSBFXCaps", {FX_CAPS}),
      count("dwMaxVideoPorts", 0),
      count("dwCurrVideoPorts", 0),
      flags("dwNLVBCaps", {BLT_CAPS}),
      flags("dwNLVBCaps2", {BLT_CAPS2}),
      flags("dwNLVBCKeyCaps", {CKEY_CAPS}),
      flags("dwNLVBFXCaps", {FX_CAPS}),
  };
}

// Lines and triangles get the same twelve fields under different prefixes. The rest mirrors what a
// draw can use: one texture stage, and the four operations of namespace top, Disable, SelectArg1,
// SelectArg2 and Modulate.
std::vector<CapsField> deviceCapsRecord(int32_t maxTextureSize) {
  // The size must not be negative: the cast would turn -1 into 4294967295. It also serves as the
  // largest aspect ratio, because the smallest side is 1; with a limit of 2048 the most extreme
  // texture is 2048 by 1, a ratio of 2048.
  uint32_t maxSize = static_cast<uint32_t>(maxTextureSize);
  return {
      flags("dwDevCaps",
            {"D3DDEVCAPS_CANBLTSYSTONONLOCAL", "+D3DDEVCAPS_CANRENDERAFTERFLIP",
             "+D3DDEVCAPS_DRAWPRIMITIVES2", "+D3DDEVCAPS_DRAWPRIMITIVES2EX", "+D3DDEVCAPS_DRAWPRIMTLVERTEX",
             "+D3DDEVCAPS_EXECUTESYSTEMMEMORY", "D3DDEVCAPS_EXECUTEVIDEOMEMORY", "+D3DDEVCAPS_FLOATTLVERTEX",
             "+D3DDEVCAPS_HWRASTERIZATION", "+D3DDEVCAPS_HWTRANSFORMANDLIGHT",
             "D3DDEVCAPS_SEPARATETEXTUREMEMORIES", "D3DDEVCAPS_SORTDECREASINGZ", "D3DDEVCAPS_SORTEXACT",
             "D3DDEVCAPS_SORTINCREASINGZ", "D3DDEVCAPS_TEXTURENONLOCALVIDMEM",
             "+D3DDEVCAPS_TEXTURESYSTEMMEMORY", "+D3DDEVCAPS_TEXTUREVIDEOMEMORY",
             "+D3DDEVCAPS_TLVERTEXSYSTEMMEMORY", "D3DDEVCAPS_TLVERTEXVIDEOMEMORY"}),
      TRI_CAPS("dpcLineCaps"),
      TRI_CAPS("dpcTriCaps"),
      flags("dwDeviceRenderBitDepth", {BIT_DEPTHS("", "", "", "", "+")}),
      flags("dwDeviceZBufferBitDepth", {BIT_DEPTHS("", "", "", "", "")}),
      count("dwMinTextureWidth", 1),
      count("dwMinTextureHeight", 1),
      count("dwMaxTextureWidth", maxSize),
      count("dwMaxTextureHeight", maxSize),
      count("dwMaxTextureRepeat", 8192),
      count("dwMaxTextureAspectRatio", maxSize),
      count("dwMaxAnisotropy", 1),
      real("dvGuardBandLeft", -8192.0),
      real("dvGuardBandTop", -8192.0),
      real("dvGuardBandRight", 8192.0),
      real("dvGuardBandBottom", 8192.0),
      real("dvExtentsAdjust", 0.0),
      flags("dwStencilCaps", {"D3DSTENCILCAPS_DECR", "D3DSTENCILCAPS_DECRSAT", "D3DSTENCILCAPS_INCR",
                              "D3DSTENCILCAPS_INCRSAT", "D3DSTENCILCAPS_INVERT", "D3DSTENCILCAPS_KEEP",
                              "D3DSTENCILCAPS_REPLACE", "D3DSTENCILCAPS_ZERO"}),
      flags("dwFVFCaps", {"+D3DFVFCAPS_DONOTSTRIPELEMENTS"}),
      hex("dwFVFCaps & D3DFVFCAPS_TEXCOORDCOUNTMASK", 1),
      flags("dwTextureOpCaps",
            {"D3DTEXOPCAPS_ADD", "D3DTEXOPCAPS_ADDSIGNED", "D3DTEXOPCAPS_ADDSIGNED2X",
             "D3DTEXOPCAPS_ADDSMOOTH", "D3DTEXOPCAPS_BLENDCURRENTALPHA", "D3DTEXOPCAPS_BLENDDIFFUSEALPHA",
             "D3DTEXOPCAPS_BLENDFACTORALPHA", "D3DTEXOPCAPS_BLENDTEXTUREALPHA", "D3DTEXOPCAPS_BUMPENVMAP",
             "+D3DTEXOPCAPS_DISABLE", "D3DTEXOPCAPS_DOTPRODUCT3", "+D3DTEXOPCAPS_MODULATE",
             "D3DTEXOPCAPS_MODULATE2X", "D3DTEXOPCAPS_MODULATE4X", "+D3DTEXOPCAPS_SELECTARG1",
             "+D3DTEXOPCAPS_SELECTARG2", "D3DTEXOPCAPS_SUBTRACT"}),
      count("wMaxTextureBlendStages", 1),
      count("wMaxSimultaneousTextures", 1),
      hex("dwMaxActiveLights", 0),
      real("dvMaxVertexW", 1e10),
      count("wMaxUserClipPlanes", 0),
      count("wMaxVertexBlendMatrices", 0),
  };
}

}  // namespace plat::gfx::detail
