/*
 * Cuts a quad by moving its left and right edges inside those of its owner, shifting u by the same
 * fraction. attach must come first, since setClip reads the owner's current vertices and width on
 * each call.
 */
#include "engine/graphics/QuadClipped.h"

#include "engine/core/MathHelpers.h"

QuadClipped::QuadClipped() = default;

QuadClipped::~QuadClipped() = default;

void QuadClipped::attach(Quad* newOwner) {
  owner = newOwner;
  copyFrom(owner);
  setAnchor(6);
}

void QuadClipped::setClip(float fromLeft, float fromRight) {
  const Vertex* o = owner->vertexBuffer.vertices.get();
  const float w = owner->width;
  const float leftX = o[0].x, rightX = o[1].x, leftU = o[0].u, rightU = o[1].u;
  Vertex* v = vertexBuffer.vertices.get();
  // For an owner from x = -50 to 50, a left cut of 25 puts the edge at -25 and u a quarter of the
  // way across.
  float x = remapClamped(leftX, rightX, 0, w, fromLeft), u = remapClamped(leftU, rightU, 0, w, fromLeft);
  v[0].x = v[2].x = x;
  v[0].u = v[2].u = u;
  x = remapClamped(rightX, leftX, 0, w, fromRight);
  u = remapClamped(rightU, leftU, 0, w, fromRight);
  v[1].x = v[3].x = x;
  v[1].u = v[3].u = u;
  vertexBuffer.upload();
}
