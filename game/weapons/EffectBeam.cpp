/*
 * Builds and shapes the strip of vertex pairs that draws a beam. makeStrip must run first, because
 * the other methods reach the quad through skin and the frame through its texture. layOut then
 * fixes the joints along the beam, and placePair writes the vertices.
 */
#include "game/weapons/EffectBeam.h"

#include <cmath>

#include "engine/core/MathHelpers.h"
#include "engine/graphics/Quad.h"
#include "engine/graphics/Texture.h"

Quad* EffectBeam::strip() const {
  return static_cast<Quad*>(skin);
}

Quad* EffectBeam::frameOf() const {
  return static_cast<Quad*>(strip()->getTexture()->getSkin(0));
}

float EffectBeam::halfHeight(int i, int n, float width) const {
  // The sine is 0 at both ends and 1 midway, so n must be at least 2.
  float s = std::sin(static_cast<float>(i) * kPi / static_cast<float>(n - 1));
  return (1.0f + width * s) / 2.0f * (frameOf()->height / 2.0f);
}

void EffectBeam::makeStrip(Texture* texture, int n) {
  auto* quad = new Quad();
  quad->setTexture(texture);
  quad->vertexBuffer.resize(2 * n);
  for (int k = 0; k < 2 * n; ++k) quad->vertexBuffer.vertices[k].colour = 0xFFFFFFFF;
  bOwnsSkin = true;
  setSkin(quad);
}

float EffectBeam::layOut(float length, Joint* joints, int n) {
  Quad* quad = strip();
  Quad* frame = frameOf();
  quad->setUV(frame->u0, frame->v0, frame->u1, frame->v1);
  quad->setSize(length, frame->height);
  // A 160 long beam on a 64 wide frame spans 2.5 frames of u.
  float span = (frame->u1 - frame->u0) * length / frame->width;
  for (int i = 0; i < n; ++i) {
    float g = static_cast<float>(i) / static_cast<float>(n - 1);
    // With length 100 and n = 5, x runs 50, 25, 0, -25, -50.
    joints[i].x = length / 2.0f - length * g;
    joints[i].u = frame->u0 + span * g;
  }
  quad->setAnchor(4);
  updateXform();
  return (length / frame->width - 1.0f) / 2.0f + 1.0f;
}

void EffectBeam::placePair(int i, float x, float y, float h, float u) {
  Quad* quad = strip();
  Vertex* v = quad->vertexBuffer.vertices.get();
  v[2 * i] = {x, y + h, 0.0f, 0xFFFFFFFF, u, quad->v0};
  v[2 * i + 1] = {x, y - h, 0.0f, 0xFFFFFFFF, u, quad->v1};
}
