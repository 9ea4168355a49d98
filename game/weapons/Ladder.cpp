/*
 * Lays a textured ribbon along a path as pairs of vertices. The constructor makes the quad that
 * the ladder owns as its skin, and layout rewrites that quad's whole vertex buffer and uploads it,
 * so a changed path or length shows only after another call.
 */
#include "game/weapons/Ladder.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Quad.h"
#include "engine/graphics/Texture.h"
#include "game/core/BezierPath.h"

Ladder::Ladder() {
  auto* quad = new Quad();
  quad->setTexture(kiv->pResourceManager->get<Texture>("ladder"));
  quad->setSizeFromUV();
  setSkin(quad);
  bOwnsSkin = true;
  // The ribbon lies anywhere in the scene, far from the quad's own square.
  bSkipVisibility = true;
}

Quad* Ladder::ribbon() const {
  return static_cast<Quad*>(skin);
}

void Ladder::layout(const BezierPath& path, float length) {
  Quad* quad = ribbon();
  Texture* texture = quad->texture;
  float total = std::max(length, 0.0f);
  // A pair for each step begun plus one for the end: length 30 gives int(2.5 + 2) = 4 pairs, at 0,
  // 12, 24 and 30.
  auto n = static_cast<int32_t>(total / STEP + 2.0f);
  float ribbonHeight = texture->getSkin(0)->height;
  float halfWidth = ribbonHeight / 2.0f;
  quad->vertexBuffer.resize(2 * n);
  for (int32_t i = 0; i < 2 * n; ++i) {
    float d = std::min(static_cast<float>(i / 2) * STEP, total);
    float heading = 0.0f;
    plat::math::Vec3 point = path.evaluate(d, &heading);
    // Even vertices lie a quarter turn counter-clockwise from the heading, odd ones clockwise, so
    // each pair spans the ribbon's width.
    float side = heading + (i % 2 == 0 ? kPi / 2.0f : -kPi / 2.0f);
    Vertex& v = quad->vertexBuffer.vertices[i];
    v.x = point.x + std::cos(side) * halfWidth;
    v.y = point.y + std::sin(side) * halfWidth;
    v.z = point.z;
    v.colour = 0xFFFFFFFF;
    v.u = d / static_cast<float>(texture->width);
    v.v = i % 2 == 0 ? 0.0f : ribbonHeight / static_cast<float>(texture->height);
  }
  quad->vertexBuffer.upload();
}
