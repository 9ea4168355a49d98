// The lightning beam: seven joints that each circle at their own speed around their rest point,
// still at the ends and widest in the middle, over a texture that jitters along the beam.
#pragma once

#include <cstdint>

#include "game/weapons/EffectBeam.h"

class EffectLightning : public EffectBeam {
 public:
  static constexpr int JOINTS = 7;

  EffectLightning();

  // New amplitudes unless the length is unchanged and the beam straight; the flag goes to active.
  void setShape(float length, float bend, uint8_t flag) override;
  void tick(double time, double dt) override;

  float width = 0.0f;
  Joint joints[JOINTS] = {};
  uint8_t active = 0;

 private:
  void placeJoints(float uShift);
};
