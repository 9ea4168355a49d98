/*
 * Builds a four by four grid of positions and texture coordinates from a source quad and pixel
 * margins, and draws it as three horizontal strips. setMargins must come before drawing: it
 * computes the inner texture rectangle and then resets the frame to the source's size, so a custom
 * setSize belongs after it. The source is read again at each draw and must outlive its use here.
 */
#include "engine/graphics/QuadFrame.h"

#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/graphics/Quad.h"
#include "engine/graphics/Renderable.h"

namespace prim = plat::gfx::prim;

QuadFrame::QuadFrame(Quad* src) : source(src) {
  vertexBuffer.resize(24);
}

QuadFrame::~QuadFrame() = default;

void QuadFrame::setMargins(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  marginLeft = left, marginTop = top, marginRight = right, marginBottom = bottom;
  const PixelRect& r = source->getRectCoords();
  inner = source->texture->pixelRect2UV(r.left + left, r.top + top, r.right - right, r.bottom - bottom);
  setSizeFromUV();
}

void QuadFrame::setSizeFromUV() {
  const Texture* t = source->texture;
  setSize((source->u1 - source->u0) * static_cast<float>(t->width),
          std::fabs(source->v0 - source->v1) * static_cast<float>(t->height));
}

void QuadFrame::setSize(float w, float h) {
  if (h <= 0) h = std::fabs(source->v0 - source->v1) * static_cast<float>(source->texture->height);
  width = w;
  height = h;
  // Margins are fixed distances from the outer edges: w = 200 with side margins of 10 gives -100,
  // -90, 90, 100, so only the middle column stretches.
  const float xs[4] = {-w / 2, -w / 2 + static_cast<float>(marginLeft),
                       w / 2 - static_cast<float>(marginRight), w / 2};
  const float us[4] = {source->u0, inner.u0, inner.u1, source->u1};
  const float ys[4] = {h / 2, h / 2 - static_cast<float>(marginTop),
                       -h / 2 + static_cast<float>(marginBottom), -h / 2};
  const float vs[4] = {source->v0, inner.v0, inner.v1, source->v1};
  Vertex* v = vertexBuffer.vertices.get();
  for (int s = 0; s < 3; ++s)
    for (int c = 0; c < 4; ++c) {
      // Each strip has its own upper and lower vertices, so strip s starts at 8 * s and can be
      // drawn alone.
      v[8 * s + 2 * c] = {xs[c], ys[s], 0.0f, 0xFFFFFFFF, us[c], vs[s]};
      v[8 * s + 2 * c + 1] = {xs[c], ys[s + 1], 0.0f, 0xFFFFFFFF, us[c], vs[s + 1]};
    }
  vertexBuffer.upload();
}

void QuadFrame::render(Renderable* renderable) {
  vertexBuffer.setColour(renderable->colour);
  // With no top and bottom margin the outer strips have zero height, so only the middle one is
  // drawn.
  bool allStrips = marginTop != 0 || marginBottom != 0;
  for (int s = allStrips ? 0 : 1; s < (allStrips ? 3 : 2); ++s) {
    vertexBuffer.draw(source->texture, prim::TriangleStrip, 8 * s, 8);
    if (kiv->debugLevel & 8) vertexBuffer.draw(nullptr, prim::LineStrip, 8 * s, 8);
  }
}
