// The skin of a texture split into tiles: one strip of four vertices per tile, each drawn with its
// tile's own sub-texture. The tile quads belong to their sub-textures.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/graphics/Skin.h"

class Quad;

class SkinMosaic : public Skin {
 public:
  SkinMosaic();
  ~SkinMosaic() override;

  void render(Renderable* renderable) override;
  void setGrid(int32_t columns, int32_t rows);
  // After the tiles are set: the size from the first row and column, the tiles laid out from the
  // top left.
  void layout();

  int32_t columns = 0, rows = 0, tileCount = 0;
  std::vector<Quad*> tiles;  // row by row
};
