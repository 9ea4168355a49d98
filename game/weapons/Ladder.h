// The dashed route line of the star maps: a ribbon of the "ladder" picture laid along the first
// stretch of a Bezier path, two vertices every 12 units, the picture repeating every texture width.
#pragma once

#include "engine/graphics/Renderable.h"

class BezierPath;
class Quad;

class Ladder : public Renderable {
 public:
  static constexpr float STEP = 12.0f;

  Ladder();

  // Along the first `length` units of the path (none when negative); vertices past the end
  // collapse onto the end point.
  void layout(const BezierPath& path, float length);

  Quad* ribbon() const;
};
