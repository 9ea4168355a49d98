// A quad that shows another quad's picture cut from the left and the right, without stretching.
#pragma once

#include "engine/graphics/Quad.h"

class QuadClipped : public Quad {
 public:
  QuadClipped();
  ~QuadClipped() override;

  // Takes the owner's texture and coordinates; anchored at the middle of its right edge.
  void attach(Quad* newOwner);
  // Each cut clamped to 0..the owner's width; texture coordinates move with the edges.
  void setClip(float fromLeft, float fromRight);

  Quad* owner = nullptr;
};
