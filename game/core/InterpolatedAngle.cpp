/*
 * Stores two angles as unwrapped numbers whose plain difference is the turn to make, so evaluate
 * can blend them like ordinary values and wrap only the result.
 */
#include "game/core/InterpolatedAngle.h"

#include "engine/core/MathHelpers.h"
#include "engine/net/Packet.h"
#include "game/core/InterpolatedValue.h"

InterpolatedAngle::InterpolatedAngle(int type, bool clamp) : type(type), bClamp(clamp) {}

void InterpolatedAngle::serialize(Packet& packet) {
  KivBase::serialize(packet);
  packet.doFloat(start);
  packet.doFloat(end);
}

void InterpolatedAngle::setAngles(float from, float to, bool fresh) {
  if (fresh) {
    // From 6.0 to 0.5 the plain way is -5.5, longer than pi, so start becomes 6.0 - 2 pi = -0.28
    // and the turn is 0.78.
    from = wrapAngle(from);
    to = wrapAngle(to);
    if (to - from > kPi)
      start = from + kTwoPi;
    else if (from - to > kPi)
      start = from - kTwoPi;
    else
      start = from;
    end = to;
    return;
  }
  start = nearestTurn(from, start);
  end = nearestTurn(to, end);
}

float InterpolatedAngle::evaluate(float t) const {
  float a = bClamp ? InterpolatedValue::interpolateClamped(type, start, end, t)
                   : InterpolatedValue::interpolate(type, start, end, t);
  return wrapAngle(a);
}
