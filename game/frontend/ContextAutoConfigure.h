// The graphics self-test, the first screen of every start while "bAutoConfigure" is on: it draws
// three test pictures into the back buffer, reads pixels back and decides three settings of the
// display device that differ between drivers: the texel alignment (the sub-pixel offset that puts
// texels on pixels), whether the texture-factor colour argument works, and whether the alpha
// operation is broken. It runs inside renderContents from the third frame and then finishes,
// unless "bPauseAutoConfigure" keeps it repeating (and showing its last picture) until Escape.
// One unit of its camera is one back-buffer pixel, origin at the centre, y up.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/screen/Context.h"
#include "platform/Math.h"

namespace plat::gfx {
struct SurfaceDesc;
}

class ContextAutoConfigure : public Context {
  KIV_DECLARE_CLASS()

 public:
  using Vec3 = plat::math::Vec3;

  // The probe grid: cells i (columns) and j (rows) from -CELLS to CELLS, 8 pixels apart.
  static constexpr int32_t CELLS = 16;

  // Reads "bAutoConfigure" and "bPauseAutoConfigure" of its section and writes them back.
  ContextAutoConfigure();
  ~ContextAutoConfigure() override;

  void renderContents() override;
  // Popped: the measured alignment (or, when nothing was measured, the configured one) with the
  // log of the results. In every case the device's states follow the settings.
  void onExit(bool popped) override;

  // The decisions, on pixels as 0xAARRGGBB.
  struct Brightest {
    float intensity = 0.0f;  // 0: nothing measured
    int32_t column = 0, row = 0;
    Vec3 offset{0, 0, 0};  // the cell's sub-pixel drawing offset, in pixels
  };
  using PixelReader = std::function<uint32_t(int32_t x, int32_t y)>;
  // The brightest cell of the grid in a back buffer of width x height, each cell read 3 pixels
  // right of and 3 below its unshifted corner; cells read outside the buffer are passed over. The
  // first maximum wins, columns outer and rows inner: ties go to the lower column, then the lower
  // row.
  static Brightest findBrightestCell(int32_t width, int32_t height, const PixelReader& pixel);
  // (R + G + B) / 3 as the test weighs it.
  static float intensityOf(uint32_t argb);
  // Both test quads came out dark: their colour came from the texture factor.
  static bool texFactorWorks(uint32_t pixelA, uint32_t pixelB);
  // Red (drawn opaque) lost against the nearly transparent blue drawn over it.
  static bool alphaOpIsBroken(uint32_t pixelC);

  Vec3 bestOffset{0, 0, 0};
  float bestIntensity = 0.0f;
  int32_t bestColumn = 0;
  int32_t bestRow = 0;
  bool bAutoConfigure = true;
  bool bPauseAutoConfigure = false;
  int32_t frameCounter = 0;
  // The alignment that stays when no cell was measured: the configured one, or the usual driver
  // offset when the first lock failed without one configured.
  Vec3 unmeasuredAlignment{0, 0, 0};
  bool bMeasured = false;

 private:
  // Logs the warning and finishes on a failure.
  bool lockBackSurface(plat::gfx::SurfaceDesc* desc);
  void clearTarget();
};
