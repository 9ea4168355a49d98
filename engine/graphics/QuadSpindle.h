// A strip of eight vertex pairs, narrow at both ends and widest in the middle (a sine profile).
#pragma once

#include "engine/graphics/Quad.h"

class QuadSpindle : public Quad {
 public:
  QuadSpindle();
  ~QuadSpindle() override;

  void setShape(float length, float endWidth, float middleWidth);
  // As QuadBeam::copyUV: call it before setShape.
  void copyUV(const Quad* quad);

  int32_t segments = 8;
};
