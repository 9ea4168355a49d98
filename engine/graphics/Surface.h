// One surface of the display chain: the primary (front buffer) or the back buffer that the 3-D
// device renders into. Offers a colour fill, a clip list, one pixel of a locked surface as ARGB,
// and a log dump of its description.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/KivBase.h"
#include "platform/Gfx.h"

class Surface : public KivBase {
  KIV_DECLARE_CLASS()

 public:
  Surface();
  ~Surface() override;

  void createAsFront();
  void createAsBack();
  void createClipper();
  // Null is the whole surface.
  plat::Result setClipList(const plat::gfx::Rect* rect);
  // A raw pixel value of the surface's format; null is the whole surface.
  plat::Result fill(const plat::gfx::Rect* rect, uint32_t colour);
  // The pixel at (x, y) of a surface the caller has locked, as 0xAARRGGBB.
  uint32_t getPixel(const plat::gfx::SurfaceDesc& desc, int32_t x, int32_t y) const;
  uint32_t toARGB(uint32_t value) const;
  static int32_t countBits(uint32_t mask);
  void dumpCaps();

  int32_t width = 0;
  int32_t height = 0;
  std::unique_ptr<plat::gfx::Surface> dxSurf;
  std::unique_ptr<plat::gfx::Clipper> pClipper;  // declared after the surface: released first
  plat::gfx::SurfaceDesc ddsd;
  int32_t redShift = 0, greenShift = 0, blueShift = 0, alphaShift = 0;
};
