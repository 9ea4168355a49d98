// The star background: one star tile repeated over everything the camera of the context being
// drawn sees at depth 0. It never moves by itself; what scrolls is that camera. The hyperspace
// variant shows the warp streaks and is left out at the lowest detail. Its colour, alpha and
// scale apply to every tile.
#pragma once

#include <cstdint>

#include "engine/graphics/Renderable.h"

class Starfield : public Renderable {
 public:
  explicit Starfield(bool hyperspace);
  ~Starfield() override;

  // Nothing in the alpha pass of a TGA screenshot; in the frame that asks for one, opaque black,
  // so that the stars are left out of the picture's alpha but not of its colours.
  void render() override;

  uint8_t bHyperspace;
};
