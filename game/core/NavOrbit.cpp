/*
 * Moves along a circular arc by turning the progress into an angle around a centre. The first tick
 * takes radius and start angle from where the navigator stands, so only the centre, sweep and
 * direction need to be given beforehand. Position and heading both come from the same angle.
 */
#include "game/core/NavOrbit.h"

#include <cmath>

#include "engine/core/RpcCall.h"
#include "engine/net/Packet.h"
#include "game/core/Navigator.h"
#include "platform/Gfx.h"

using plat::math::Vec3;

namespace {

constexpr float kHalfPi = 1.5707964f;

}  // namespace

KIV_REGISTER_CLASS(NavOrbit, NavCommandGoto, Hashed, &RuntimeClass::make<NavOrbit>);

// The sweep travels as the float itself.
KIV_RPC_CLASS(RPC_NavOrbit_construct, 3, NavOrbit, &NavOrbit::local_construct, float, bool, AsVector2,
              AsFloat, bool);
KIV_REGISTER_RPC(RPC_NavOrbit_construct);

NavOrbit::NavOrbit() = default;

void NavOrbit::tick(double time, double frameTime) {
  Navigator* navigator = getNavigator();
  if (navigator == nullptr) return;
  if (alphaDone == 0.0f) {
    // From (100, 0) around a centre at the origin, a counter-clockwise sweep of 1.57 radians runs
    // from angle 0 to 1.57 with radius 100. The arc is 157 long, so a speed of 157 takes one
    // second.
    Vec3 d = navigator->position - centre;
    startAngle = std::atan2(d.y, d.x);
    endAngle = bClockwise ? startAngle - sweep : startAngle + sweep;
    radius = std::sqrt(plat::math::dot(d, d));
    rate = bSpeedIsRate ? speed : rateOver(speed, radius * sweep);
  }
  NavCommandGoto::tick(time, frameTime);
  float a = startAngle + (endAngle - startAngle) * alphaDone;
  position = centre + Vec3{radius * std::cos(a), radius * std::sin(a), 0.0f};
  // The tangent is a quarter turn from the radius, ahead of it counter-clockwise and behind it
  // clockwise.
  heading = bClockwise ? a - kHalfPi : a + kHalfPi;
}

void NavOrbit::render() {
  Navigator* navigator = getNavigator();
  if (navigator == nullptr) return;
  const Vec3 points[2] = {navigator->toWorld(centre, 1.0f), navigator->toWorld(position, 1.0f)};
  const uint32_t colours[2] = {0xFF808080, 0xFFFFFFFF};
  drawDebug(points, colours, 2, plat::gfx::prim::LineList);
}

void NavOrbit::serialize(Packet& packet) {
  NavCommandGoto::serialize(packet);
  packet.doVector2(centre);
  packet.doFloat(sweep);
  packet.doBool(bClockwise);
  // These are worked out only while the progress is 0, so a machine that receives the command
  // partway along the arc needs them sent.
  packet.doFloat(radius);
  packet.doFloat(startAngle);
  packet.doFloat(endAngle);
}

void NavOrbit::construct(float newSpeed, bool speedIsRate, const Vec3& newCentre, float newSweep,
                         bool clockwise) {
  RPC_NavOrbit_construct(this, newSpeed, speedIsRate, AsVector2{newCentre}, AsFloat{newSweep}, clockwise)
      .issue();
}

void NavOrbit::local_construct(float newSpeed, bool speedIsRate, const Vec3& newCentre, float newSweep,
                               bool clockwise) {
  speed = newSpeed;
  bSpeedIsRate = speedIsRate;
  centre = newCentre;
  sweep = newSweep;
  bClockwise = clockwise;
}
