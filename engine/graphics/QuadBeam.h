// A strip of eight vertex pairs whose width changes linearly along its length (beams and lasers).
#pragma once

#include "engine/graphics/Quad.h"

class QuadBeam : public Quad {
 public:
  QuadBeam();
  ~QuadBeam() override;

  // From -length/2 to +length/2, leftWidth at the left end and rightWidth at the right.
  void setShape(float length, float leftWidth, float rightWidth);
  // Before setShape: the quad's texture and coordinates, every pair v0 above and v1 below, white.
  void copyUV(const Quad* quad);

  // Shared with QuadSpindle, whose strip has the same pairs.
  static void copyStripUV(Quad* strip, const Quad* source, int32_t segments);
  // Pair i at x = length/2 - length * t (t = i / (segments - 1)) with half-width halfWidthAt(t).
  template <class HalfWidth>
  static void layoutStrip(Quad* strip, int32_t segments, float length, HalfWidth halfWidthAt);

  int32_t segments = 8;
};

#include "engine/graphics/Texture.h"

template <class HalfWidth>
void QuadBeam::layoutStrip(Quad* strip, int32_t segments, float length, HalfWidth halfWidthAt) {
  strip->width = length;
  for (int32_t i = 0; i < segments; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(segments - 1);
    float x = length / 2 - length * t;
    float h = halfWidthAt(t);
    float u = strip->bPixelUV && strip->texture != nullptr
                  ? (x - strip->pixelOrigin[0]) / static_cast<float>(strip->texture->width)
                  : strip->u1 + t * (strip->u0 - strip->u1);
    Vertex* pair = &strip->vertexBuffer.vertices[2 * i];
    pair[0].x = pair[1].x = x;
    pair[0].y = h;
    pair[1].y = -h;
    pair[0].z = pair[1].z = 0.0f;
    pair[0].u = pair[1].u = u;
  }
  strip->vertexBuffer.upload();
}
