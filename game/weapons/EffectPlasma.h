// The plasma beam: sixteen joints that carry a sine wave along the beam, two cycles a second, over
// a smooth texture, or a noisy one while it hits, that scrolls along it.
#pragma once

#include <cstdint>

#include "game/weapons/EffectBeam.h"

class EffectPlasma : public EffectBeam {
 public:
  static constexpr int JOINTS = 16;

  EffectPlasma();

  // The noisy texture while `noisy` is set, on every call; new joints when the length changes. The
  // bend plays no part.
  void setShape(float length, float bend, uint8_t noisy) override;
  void tick(double time, double dt) override;

  Texture* smooth;
  Texture* noisy;
  float width = 0.0f;
  Joint joints[JOINTS] = {};

 private:
  void placeJoints(float uShift);
};
