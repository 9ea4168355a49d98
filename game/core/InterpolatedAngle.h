// A pair of angles blended on demand along an easing curve, the short way round; a sequence of
// calls never jumps by a whole turn.
#pragma once

#include <cstdint>

#include "engine/core/KivBase.h"

class InterpolatedAngle : public KivBase {
 public:
  InterpolatedAngle(int type, bool clamp);

  void serialize(Packet& packet) override;

  // fresh: both angles wrapped and the start moved a turn where that makes the way shorter;
  // otherwise each moved by whole turns to within pi of its previous value.
  void setAngles(float from, float to, bool fresh);
  // The blend at t, in [0, 2 pi).
  float evaluate(float t) const;

  int32_t type;
  bool bClamp;
  float start = 0.0f;
  float end = 0.0f;
};
