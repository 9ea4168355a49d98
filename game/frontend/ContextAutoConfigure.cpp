/*
 * Measures by drawing, locking the back surface, reading pixels and unlocking, three times within
 * one renderContents call. The verdicts on the texture factor and the alpha operation go straight
 * into KivGraphics, since later steps draw with them. The alignment is only remembered in the
 * members until onExit applies it, because the probes need a device alignment of zero. The
 * decisions themselves are static functions of pixel values and touch no device.
 */
#include "game/frontend/ContextAutoConfigure.h"

#include "engine/core/Config.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/Skin.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"

KIV_REGISTER_CLASS(ContextAutoConfigure, Context, Plain, nullptr);

namespace gfx = plat::gfx;

namespace {

constexpr const char* kSection = "ContextAutoConfigure";
constexpr const char* kRender = "ContextAutoConfigure::renderContents";

uint32_t red(uint32_t argb) {
  return (argb >> 16) & 0xFF;
}

bool inside(int32_t width, int32_t height, int32_t x, int32_t y) {
  return x >= 0 && x < width && y >= 0 && y < height;
}

}  // namespace

ContextAutoConfigure::ContextAutoConfigure() {
  bAutoConfigure = Config::readBool(kSection, "bAutoConfigure", true);
  bPauseAutoConfigure = Config::readBool(kSection, "bPauseAutoConfigure", false);
  bDeleteWhenPopped = true;
  // With the pause on, a completed pass never sets bFinished, so Escape must stay allowed as the
  // way out.
  if (!bPauseAutoConfigure) {
    bShowPointer = false;
    bEscapeAllowed = false;
  }
  KivGraphics* g = kiv->pKivGraphics;
  // Taken before renderContents zeroes the device's alignment; onExit falls back on it when no
  // cell was measured.
  unmeasuredAlignment = g->texelAlignment;
  // At a distance of half the screen width one unit at z = 0 covers one pixel: a width of 1024
  // gives z = -512.
  pCamera->position = {0, 0, -static_cast<float>(g->screenWidth) / 2};
  pCamera->tick(0.0, 0.0);
}

ContextAutoConfigure::~ContextAutoConfigure() = default;

float ContextAutoConfigure::intensityOf(uint32_t argb) {
  // Alpha is left out: 0xFF102030 gives (16 + 32 + 48) / 3 = 32.
  const auto sum = static_cast<float>(red(argb) + ((argb >> 8) & 0xFF) + (argb & 0xFF));
  return sum * 0.33333334f;
}

ContextAutoConfigure::Brightest ContextAutoConfigure::findBrightestCell(int32_t width, int32_t height,
                                                                        const PixelReader& pixel) {
  Brightest best;
  for (int32_t i = -CELLS; i <= CELLS; ++i)
    for (int32_t j = -CELLS; j <= CELLS; ++j) {
      // The smallest modes hold fewer cells than the grid has.
      const int32_t x = width / 2 + 8 * i + 3, y = height / 2 + 8 * j + 3;
      if (!inside(width, height, x, y)) continue;
      const float intensity = intensityOf(pixel(x, y));
      // A wholly black buffer never passes this test, so intensity 0 is returned and the caller
      // counts nothing as measured.
      if (intensity > best.intensity) {
        best.intensity = intensity;
        best.column = i;
        best.row = j;
        // The same shift the probe was drawn with, a sixteenth of a pixel per cell: column 4 and
        // row -8 give (0.25, -0.5).
        best.offset = {static_cast<float>(i) * 0.0625f, static_cast<float>(j) * 0.0625f, 0.0f};
      }
    }
  return best;
}

bool ContextAutoConfigure::texFactorWorks(uint32_t pixelA, uint32_t pixelB) {
  return red(pixelA) < 128 && red(pixelB) < 128;
}

bool ContextAutoConfigure::alphaOpIsBroken(uint32_t pixelC) {
  // Equal red and blue count as working: 0xFFF00010 has red 240 against blue 16 and passes, while
  // 0xFF1000F0 is broken.
  return red(pixelC) < (pixelC & 0xFF);
}

void ContextAutoConfigure::clearTarget() {
  kiv->pKivGraphics->dxDevice->clear(0, nullptr, gfx::clearFlags::Target, 0x00000000, 1.0f, 0);
}

// On success the surface stays locked, and the caller must unlock it before drawing again.
bool ContextAutoConfigure::lockBackSurface(gfx::SurfaceDesc* desc) {
  const plat::Result r = kiv->pKivGraphics->pBackSurface->dxSurf->lock(desc);
  if (!plat::failed(r)) return true;
  Logger::logFrom(kRender, "WARNING: lock() failed with error %s. Aborting...", hresultToString(r).c_str());
  bFinished = true;
  return false;
}

void ContextAutoConfigure::renderContents() {
  KivGraphics* g = kiv->pKivGraphics;
  gfx::Device* device = g->dxDevice.get();
  if (!bAutoConfigure) {
    bFinished = true;
    return;
  }
  // The first two frames are only counted. The counter is never reset, so a paused test measures
  // in every later frame.
  if (++frameCounter < 3) return;
  clearTarget();
  // The measurement must see the device without any alignment: it runs in the next frame.
  if (!(g->texelAlignment == Vec3{0, 0, 0})) {
    g->texelAlignment = {0, 0, 0};
    return;
  }

  // Texel alignment: 33 x 33 probes, each shifted by its own sixteenths of a pixel.
  const bool configuredTFactor = g->bTFACTORSupport;
  // The probes are drawn with the factor path off, as its support has not been tested yet.
  g->bTFACTORSupport = false;
  KIV_LOG("Testing texel alignment...");
  // Linear filtering makes the probes differ: a texel that misses the pixel is mixed with its
  // neighbours, and one that lands on it keeps its full brightness.
  device->setTextureStageState(0, gfx::StageState::MagFilter, gfx::filter::Linear);
  device->setTextureStageState(0, gfx::StageState::MinFilter, gfx::filter::Linear);
  auto* texture = static_cast<Texture*>(kiv->pResourceManager->find("autoConfigure", true));
  for (int32_t i = -CELLS; i <= CELLS; ++i)
    for (int32_t j = -CELLS; j <= CELLS; ++j)
      texture->getSkin(0)->renderAt(8.0f * static_cast<float>(i) + static_cast<float>(i) / 16,
                                    -8.0f * static_cast<float>(j) + static_cast<float>(j) / 16, 0.0f,
                                    0xFFFFFFFF);
  bestIntensity = 0.0f;
  Surface* back = g->pBackSurface;
  const int32_t w = back->width, h = back->height;
  gfx::SurfaceDesc desc;
  if (!lockBackSurface(&desc)) {
    // Nothing measured: a configured alignment stays, else the usual driver offset.
    if (unmeasuredAlignment == Vec3{0, 0, 0}) unmeasuredAlignment = {0.5f, -0.5f, 0.0f};
    g->texelAlignment = unmeasuredAlignment;
    return;
  }
  // The reader uses desc, which is valid only under the lock, so the search has to end before the
  // unlock below.
  const Brightest best =
      findBrightestCell(w, h, [&](int32_t x, int32_t y) { return back->getPixel(desc, x, y); });
  bestIntensity = best.intensity;
  if (best.intensity > 0) {
    bestColumn = best.column;
    bestRow = best.row;
    bestOffset = best.offset;
    bMeasured = true;
  }
  KIV_CHECK(back->dxSurf->unlock(), "kiv->pKivGraphics->pBackSurface->dxSurf->Unlock(NULL)");

  // The two fixed reads lie 20 rows below the centre at most.
  if (h <= 40 || w <= 0) {
    // At h = 40 the lower read would be row 20 + 20 = 40, one past the last. The factor and alpha
    // tests are skipped, but an alignment measured above still counts.
    g->bTFACTORSupport = configuredTFactor;
    bFinished = true;
    return;
  }

  // Texture factor: both quads come out dark when their colour comes from the factor.
  clearTarget();
  KIV_LOG("Testing TFACTOR...");
  g->bTFACTORSupport = true;
  device->setTextureStageState(0, gfx::StageState::ColorArg2, gfx::ta::TFactor);
  device->setTextureStageState(0, gfx::StageState::AlphaArg2, gfx::ta::TFactor);
  // The first quad can be dark only through its alpha of 0x10 and the second only through its
  // colour of 0x10, so the pair tests both arguments.
  texture->getSkin(1)->renderAt(0.0f, -10.0f, 0.0f, 0x10FFFFFF);
  texture->getSkin(1)->renderAt(0.0f, -20.0f, 0.0f, 0xFF101010);
  if (!lockBackSurface(&desc)) return;
  // The camera's y points up and buffer rows run down: y = -10 and -20 are rows 250 and 260 at a
  // height of 480.
  const uint32_t a = back->getPixel(desc, w / 2, h / 2 + 10);
  const uint32_t b = back->getPixel(desc, w / 2, h / 2 + 20);
  KIV_CHECK(back->dxSurf->unlock(), "kiv->pKivGraphics->pBackSurface->dxSurf->Unlock(NULL)");
  g->bTFACTORSupport = texFactorWorks(a, b);

  // Alpha operation: a nearly transparent blue over opaque red must leave it red.
  KIV_LOG("Testing broken alpha...");
  // Must follow the verdict above: the states set here depend on bTFACTORSupport, and the alpha
  // test should draw the way the game will.
  g->setGlobalRenderState();
  texture->getSkin(1)->renderAt(0.0f, 0.0f, 0.0f, 0xFFFFFFFF);
  texture->getSkin(3)->renderAt(0.0f, 0.0f, 0.0f, 0x10FFFFFF);
  if (!lockBackSurface(&desc)) return;
  const uint32_t c = back->getPixel(desc, w / 2, h / 2);
  KIV_CHECK(back->dxSurf->unlock(), "kiv->pKivGraphics->pBackSurface->dxSurf->Unlock(NULL)");
  g->bBrokenAlphaOp = alphaOpIsBroken(c);

  if (!bPauseAutoConfigure) {
    clearTarget();
    bFinished = true;
  }
}

void ContextAutoConfigure::onExit(bool popped) {
  KivGraphics* g = kiv->pKivGraphics;
  if (popped) {
    // The sign turns round: if the probe shifted by (0.25, -0.5) was brightest, the alignment
    // becomes (-0.25, 0.5).
    g->texelAlignment = bMeasured ? Vec3{-bestOffset.x, -bestOffset.y, -bestOffset.z} : unmeasuredAlignment;
    KIV_LOG("Best intensity is %f, found at texel adjustment (%f,%f).", static_cast<double>(bestIntensity),
            static_cast<double>(g->texelAlignment.x), static_cast<double>(g->texelAlignment.y));
    KIV_LOG("bBrokenAlphaOp: %s", g->bBrokenAlphaOp ? "true" : "false");
    KIV_LOG("bTFACTORSupport: %s", g->bTFACTORSupport ? "true" : "false");
  }
  g->setGlobalRenderState();
}
