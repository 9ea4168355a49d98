// Inside the display layer: what one draw's vertices make on the screen, measured on the processor
// before the draw reaches a back end. The device uses it to give each draw the cheapest states
// that draw the same pixels (a texture met texel for texel needs no filtering), to count the
// pixels drawn and to know where a frame drew.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Gfx.h"

namespace plat::gfx::detail {

struct DrawShape {
  double fragments = 0.0;  // pixel area covered inside the viewport
  Rect bounds;             // the pixels it may touch, inside the viewport; empty when none
  // Every triangle that covers anything puts texel centres on pixel centres, one texel a pixel
  // each way (mirrored or not): point and bilinear sampling read the same texels there.
  bool texelsOnPixels = true;
  bool opaqueVertices = true;  // every vertex colour has alpha 255

  // Measures triangle (or, with `lines`, segment) lists whose positions are in world space;
  // `viewProjection` takes them to clip space. Texel checks need the texture's size (0 without).
  static DrawShape measure(const Vertex* vertices, size_t count, bool lines, const math::Mat4& viewProjection,
                           const Viewport& viewport, int32_t textureWidth, int32_t textureHeight);
};

// Makes `bounds` the smallest rectangle holding itself and `r`; an empty rectangle holds nothing.
void widen(Rect* bounds, const Rect& r);

}  // namespace plat::gfx::detail
