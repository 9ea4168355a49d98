/*
 * Advances one progress by speed times frame time and applies the same curve to x, y and z, so the
 * components start and arrive together. setTarget starts from the current value, which avoids a
 * jump when a move is interrupted.
 */
#include "game/core/InterpolatedVector.h"

#include "engine/net/Packet.h"
#include "game/core/InterpolatedValue.h"

InterpolatedVector::InterpolatedVector(int type, float speed, bool clamp)
    : speed(speed), type(type), bClamp(clamp) {}

void InterpolatedVector::tick(double, double frameTime) {
  progress = static_cast<float>(progress + speed * frameTime);
  auto curve = bClamp ? &InterpolatedValue::interpolateClamped : &InterpolatedValue::interpolate;
  value.x = curve(type, start.x, target.x, progress);
  value.y = curve(type, start.y, target.y, progress);
  value.z = curve(type, start.z, target.z, progress);
}

// Speed, type and clamping are not sent, so both ends must hold the same ones.
void InterpolatedVector::serialize(Packet& packet) {
  KivBase::serialize(packet);
  packet.doVector2(start);
  packet.doVector2(target);
  packet.doFloat(progress);
}

void InterpolatedVector::setTarget(const plat::math::Vec3& v) {
  start = value;
  target = v;
  progress = 0.0f;
}

void InterpolatedVector::setValue(const plat::math::Vec3& v) {
  value = start = target = v;
  progress = 0.0f;
}
