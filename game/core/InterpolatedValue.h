// A number that moves from a start to a target over time along one of nine easing curves; the
// owner creates it as a child and its tick advances it. In angle mode it turns the short way.
#pragma once

#include <cstdint>

#include "engine/core/KivBase.h"

class InterpolatedValue : public KivBase {
 public:
  // The curve itself (0..8; another type is fatal), t not clamped.
  static float interpolate(int type, float a, float b, float t);
  static float interpolateClamped(int type, float a, float b, float t);

  InterpolatedValue(int type, float speed, bool clamp, bool angleMode);

  // Only the value moves: no children, no timed state.
  void tick(double time, double frameTime) override;
  void serialize(Packet& packet) override;

  // A move from the current value; a speed of 0 or less keeps the present one.
  void setTarget(float newTarget, float newSpeed);
  // Changes only the target of a running move (angle mode: the turn nearest the old target).
  void retarget(float newTarget);
  void setValue(float v);

  float value = 0.0f;
  float speed;      // progress per second
  float angleMode;  // 0.0 or 1.0
  int32_t type;
  bool bClamp;
  float start = 0.0f;
  float target = 0.0f;
  float progress = 0.0f;  // grows without limit
};
