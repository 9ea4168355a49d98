/*
 * Moves a number by adding speed times frame time to a progress and mapping that through an easing
 * curve between start and target. setTarget begins a new move where the value stands, setValue
 * ends all movement, and the static functions serve other classes that keep their own state.
 */
#include "game/core/InterpolatedValue.h"

#include "engine/core/ErrorManager.h"
#include "engine/core/MathHelpers.h"
#include "engine/net/Packet.h"

float InterpolatedValue::interpolate(int type, float a, float b, float t) {
  if (type < 0 || type > 8) KIV_ERROR("Unknown InterpolatedValue type");
  return a + (b - a) * easingFactor(t, type);
}

float InterpolatedValue::interpolateClamped(int type, float a, float b, float t) {
  if (t < 0.0f) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  return interpolate(type, a, b, t);
}

InterpolatedValue::InterpolatedValue(int type, float speed, bool clamp, bool angleMode)
    : speed(speed), angleMode(angleMode ? 1.0f : 0.0f), type(type), bClamp(clamp) {}

void InterpolatedValue::tick(double, double frameTime) {
  progress = static_cast<float>(progress + speed * frameTime);
  value =
      bClamp ? interpolateClamped(type, start, target, progress) : interpolate(type, start, target, progress);
}

// The value itself is not sent; the next tick computes it from these fields.
void InterpolatedValue::serialize(Packet& packet) {
  KivBase::serialize(packet);
  packet.doFloat(speed);
  packet.doFloat(start);
  packet.doFloat(target);
  packet.doFloat(progress);
}

void InterpolatedValue::setTarget(float newTarget, float newSpeed) {
  if (newSpeed > 0.0f) speed = newSpeed;
  start = value;
  if (angleMode != 0.0f) {
    newTarget = wrapAngle(newTarget);
    // With start 6.0 and a new target of 0.5 the difference is -5.5, so the target becomes 6.78
    // and the value turns forward by 0.78.
    if (newTarget - start > kPi)
      newTarget -= kTwoPi;
    else if (newTarget - start < -kPi)
      newTarget += kTwoPi;
  }
  target = newTarget;
  progress = 0.0f;
}

// Start and progress stay, so the value shifts on the next tick: at an easing factor of 0.5, going
// from 0 to 20 instead of 10 moves it from 5 to 10.
void InterpolatedValue::retarget(float newTarget) {
  target = angleMode != 0.0f ? nearestTurn(newTarget, target) : newTarget;
}

void InterpolatedValue::setValue(float v) {
  if (angleMode != 0.0f) v = wrapAngle(v);
  value = start = target = v;
  progress = 0.0f;
}
