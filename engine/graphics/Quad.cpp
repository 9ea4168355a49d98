/*
 * Lays out one textured rectangle around its own centre and draws it as a triangle strip. The
 * setters for texture and coordinates only store their values; vertices change when setSize writes
 * and uploads them, so set the texture first, then the coordinates, then call setSizeFromUV.
 * setPixelRect does the last two steps at once and needs a texture already set.
 */
#include "engine/graphics/Quad.h"

#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/graphics/Renderable.h"
#include "engine/graphics/Texture.h"
#include "platform/Gfx.h"

KIV_REGISTER_CLASS(Quad, Skin, Plain, &RuntimeClass::make<Quad>);

Quad::Quad() {
  vertexBuffer.resize(4);
  setSize(0, 0);
}

Quad::~Quad() = default;

void Quad::setUV(float newU0, float newV0, float newU1, float newV1) {
  u0 = newU0, v0 = newV0, u1 = newU1, v1 = newV1;
}

void Quad::setSize(float w, float h) {
  width = w;
  height = h;
  // With fewer than four vertices only the size is recorded.
  if (vertexBuffer.count < 4) return;
  const float xs[4] = {-w / 2, w / 2, -w / 2, w / 2};
  const float ys[4] = {h / 2, h / 2, -h / 2, -h / 2};
  const float us[4] = {u0, u1, u0, u1};
  const float vs[4] = {v0, v0, v1, v1};
  for (int i = 0; i < 4; ++i) {
    Vertex& v = vertexBuffer.vertices[i];
    v.x = xs[i];
    v.y = ys[i];
    v.z = 0.0f;
    v.colour = 0xFFFFFFFF;
    if (bPixelUV && texture != nullptr) {
      // The coordinate follows the position: with origin -50, a width of 100 and a texture 200
      // wide, u runs from 0 to 0.5.
      v.u = (xs[i] - pixelOrigin[0]) / static_cast<float>(texture->width);
      // y points up but texture rows run down, hence the sign change.
      v.v = (-ys[i] - pixelOrigin[1]) / static_cast<float>(texture->height);
    } else {
      v.u = us[i];
      v.v = vs[i];
    }
  }
  vertexBuffer.upload();
}

void Quad::setSizeFromUV() {
  if (texture == nullptr) return;
  setSize((u1 - u0) * static_cast<float>(texture->width),
          std::fabs(v0 - v1) * static_cast<float>(texture->height));
}

void Quad::setPixelRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  pixelRect = {left, top, right, bottom};
  UVRect uv = texture->pixelRect2UV(left, top, right, bottom);
  setUV(uv.u0, uv.v0, uv.u1, uv.v1);
  setSizeFromUV();
}

void Quad::copyFrom(const Quad* other) {
  texture = other->texture;
  setSizeFromUV();
  setUV(other->u0, other->v0, other->u1, other->v1);
  setSizeFromUV();
}

void Quad::render(Renderable* renderable) {
  vertexBuffer.setColour(renderable->colour);
  vertexBuffer.draw(texture, plat::gfx::prim::TriangleStrip, 0, -1);
  // Bit 8 of the debug level adds an untextured outline over the quad.
  if (kiv->debugLevel & 8) vertexBuffer.draw(nullptr, plat::gfx::prim::LineStrip, 0, -1);
}
