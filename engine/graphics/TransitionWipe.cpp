/*
 * Moves a progress value toward its target and, while it is not zero, rebuilds a spiral band with
 * two soft fringes every frame. The same three vertex strips are drawn twice, half a turn apart,
 * for the two arms.
 */
#include "engine/graphics/TransitionWipe.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/SavedOptions.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/VertexBuffer.h"

namespace gfx = plat::gfx;

namespace {

constexpr double kPi = 3.14159265358979323846;
// The literals 127 and 254 in the render loop are kSteps - 1 and twice that, so they must change
// together.
constexpr int kSteps = 128;
constexpr uint32_t kBlack = 0xFF000000, kClear = 0x00000000;

}  // namespace

TransitionWipe::TransitionWipe() {
  bSkipVisibility = true;
}

void TransitionWipe::tick(double, double dt) {
  const auto step = static_cast<float>(dt);
  if (progress < target)
    progress = std::min(progress + step, target);
  else if (progress > target)
    progress = std::max(progress - step, target);
}

void TransitionWipe::render() {
  // An exact test is enough, because tick clamps the progress onto its target.
  if (progress == 0.0f) return;
  KivGraphics* g = kiv->pKivGraphics;
  VertexBuffer band(2 * kSteps), outer(2 * kSteps), inner(2 * kSteps);

  const double a = g->fovWidth / 2, b = g->fovHeight / 2;
  const double radius = std::sqrt(a * a + b * b);  // the centre's distance from a corner
  const double p = progress;
  // The first half of the wipe lengthens the arms and the second half thickens their tips; at
  // progress 0.75 lengthening is 1 and thickening 0.5.
  const double lengthening = std::clamp(2 * p, 0.0, 1.0);
  const double thickening = std::clamp(2 * (p - 0.5), 0.0, 1.0);
  const double grown = 150 * p;
  auto at = [](double r, double angle, uint32_t colour) {
    return Vertex{static_cast<float>(r * std::cos(angle)),
                  static_cast<float>(r * std::sin(angle)),
                  0.0f,
                  colour,
                  0.0f,
                  0.0f};
  };
  for (int k = 0; k < kSteps; ++k) {
    const double s = k / 127.0;
    // Starts two full turns out, at the corner distance, and winds toward angle 0 at the centre.
    const double angle = 4 * kPi * (1 - lengthening * s);
    // The width tapers along the arm to nothing at the tip until thickening starts, and is even at
    // full progress.
    const double w = grown * (1 + s * (thickening - 1));
    const double r1 = radius * angle / (4 * kPi) + w * (127 - k) / 254.0;
    const double r0 = std::max(r1 - w, 0.0);
    // Each fringe reaches a quarter of the band's width beyond its edge, fading to clear, and
    // overlaps the band by one unit.
    const double ro = r0 + 1.25 * (r1 - r0), ri = r1 + 1.25 * (r0 - r1);
    band.vertices[2 * k] = at(r1, angle, kBlack);
    band.vertices[2 * k + 1] = at(r0, angle, kBlack);
    outer.vertices[2 * k] = at(ro, angle, kClear);
    outer.vertices[2 * k + 1] = at(r1 - 1, angle, kBlack);
    inner.vertices[2 * k] = at(r0 + 1, angle, kBlack);
    inner.vertices[2 * k + 1] = at(ri, angle, kClear);
  }
  band.upload();
  outer.upload();
  inner.upload();

  const bool fringes = SavedOptions::detailLevel() >= 1 && !g->bBrokenAlphaOp;
  for (double armAngle : {kPi / 4, 5 * kPi / 4}) {
    setAngle(static_cast<float>(armAngle));
    Renderable::render();
    // The solid band needs no blending; the fringes do, so the device's setting is restored before
    // them.
    g->dxDevice->setRenderState(gfx::RenderState::AlphaBlendEnable, 0);
    band.draw(nullptr, gfx::prim::TriangleStrip, 0, -1);
    g->dxDevice->setRenderState(gfx::RenderState::AlphaBlendEnable, g->bAlphaBlend);
    if (fringes) {
      outer.draw(nullptr, gfx::prim::TriangleStrip, 0, -1);
      inner.draw(nullptr, gfx::prim::TriangleStrip, 0, -1);
    }
  }
}
