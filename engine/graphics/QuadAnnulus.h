// A textured ring: pairs of vertices on two circles, closed by repeating the first pair.
#pragma once

#include <cstdint>

#include "engine/graphics/Quad.h"

class QuadAnnulus : public Quad {
 public:
  explicit QuadAnnulus(int32_t segments);
  ~QuadAnnulus() override;

  // Vertices 2i on radius A, 2i + 1 on radius B.
  void setRadii(float radiusA, float radiusB);
  // The quad's texture repeated uRepeat times around the ring; the radii start at 0.
  void setSkin(const Quad* quad, float uRepeat);

  int32_t segments;
};
