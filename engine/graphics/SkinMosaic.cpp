/*
 * Joins a grid of tile quads into one picture, with all vertices in one buffer but a draw per tile
 * because each has its own texture. The order is setGrid, then filling every entry of tiles, then
 * layout, and only then render. The tiles' textures are read again at each draw, so the quads must
 * stay alive.
 */
#include "engine/graphics/SkinMosaic.h"

#include "engine/core/Kiv.h"
#include "engine/graphics/Quad.h"
#include "engine/graphics/Renderable.h"

namespace prim = plat::gfx::prim;

SkinMosaic::SkinMosaic() = default;

SkinMosaic::~SkinMosaic() = default;

void SkinMosaic::setGrid(int32_t newColumns, int32_t newRows) {
  columns = newColumns;
  rows = newRows;
  tileCount = columns * rows;
  // Clears every entry, so a new grid needs all its tiles set again before layout reads them.
  tiles.assign(static_cast<size_t>(tileCount), nullptr);
  vertexBuffer.resize(4 * tileCount);
}

void SkinMosaic::layout() {
  width = 0;
  height = 0;
  // A skin cut to nothing has no tiles and draws nothing.
  if (tileCount == 0) return;
  for (int32_t i = 0; i < columns; ++i) width += tiles[static_cast<size_t>(i)]->width;
  for (int32_t j = 0; j < rows; ++j) height += tiles[static_cast<size_t>(j * columns)]->height;
  float y = height / 2;
  for (int32_t j = 0; j < rows; ++j) {
    float x = -width / 2;
    float rowHeight = 0;
    for (int32_t i = 0; i < columns; ++i) {
      // In a grid of 3 columns, column 1 of row 2 is tile 7 and owns vertices 28 to 31.
      int32_t e = i + columns * j;
      const Quad* t = tiles[static_cast<size_t>(e)];
      Vertex* v = &vertexBuffer.vertices[4 * e];
      // Top left, top right, bottom left, bottom right: the order a triangle strip needs to cover
      // the rectangle.
      const float xs[4] = {x, x + t->width, x, x + t->width};
      const float ys[4] = {y, y, y - t->height, y - t->height};
      const float us[4] = {t->u0, t->u1, t->u0, t->u1};
      const float vs[4] = {t->v0, t->v0, t->v1, t->v1};
      for (int k = 0; k < 4; ++k) v[k] = {xs[k], ys[k], 0.0f, 0xFFFFFFFF, us[k], vs[k]};
      x += t->width;
      // The last tile's height moves y to the next row, so tiles in a row should have equal
      // heights, and those in a column equal widths, to meet without gaps.
      rowHeight = t->height;
    }
    y -= rowHeight;
  }
  vertexBuffer.upload();
}

void SkinMosaic::render(Renderable* renderable) {
  vertexBuffer.setColour(renderable->colour);
  for (int32_t e = 0; e < tileCount; ++e) {
    vertexBuffer.draw(tiles[static_cast<size_t>(e)]->texture, prim::TriangleStrip, 4 * e, 4);
    if (kiv->debugLevel & 8) vertexBuffer.draw(nullptr, prim::LineStrip, 4 * e, 4);
  }
}
