/*
 * Shapes a strip whose half-width runs linearly from the right end (t = 0) to the left (t = 1),
 * and holds the texture copy used by other strips of pairs. With length 100, leftWidth 10 and
 * rightWidth 20, the first pair is at x = 50 with half-width 10 and the last at x = -50 with 5.
 */
#include "engine/graphics/QuadBeam.h"

#include <algorithm>

QuadBeam::QuadBeam() {
  vertexBuffer.resize(2 * segments);
  setSize(0, 0);
}

QuadBeam::~QuadBeam() = default;

void QuadBeam::setShape(float length, float leftWidth, float rightWidth) {
  height = std::max(leftWidth, rightWidth);
  layoutStrip(this, segments, length,
              [&](float t) { return rightWidth / 2 + (leftWidth / 2 - rightWidth / 2) * t; });
}

void QuadBeam::copyUV(const Quad* quad) {
  copyStripUV(this, quad, segments);
}

void QuadBeam::copyStripUV(Quad* strip, const Quad* source, int32_t segments) {
  strip->texture = source->texture;
  strip->setSizeFromUV();
  strip->setUV(source->u0, source->v0, source->u1, source->v1);
  strip->setSizeFromUV();
  // Only v and colour are set per pair here; u depends on x and is written by layoutStrip, which
  // also uploads.
  for (int32_t i = 0; i < segments; ++i) {
    Vertex* pair = &strip->vertexBuffer.vertices[2 * i];
    pair[0].v = strip->v0;
    pair[1].v = strip->v1;
    pair[0].colour = pair[1].colour = 0xFFFFFFFF;
  }
}
