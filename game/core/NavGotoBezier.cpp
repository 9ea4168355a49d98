/*
 * Turns the progress of a command into a place on a Bezier path: each tick reads the point at that
 * share of the length, and the direction there becomes the heading. Points arrive one by one
 * through a remote call that ends in local_addPoint, so the path should be filled before the first
 * tick, which settles the rate from its length.
 */
#include "game/core/NavGotoBezier.h"

#include "engine/core/RpcCall.h"
#include "engine/net/NetRole.h"
#include "engine/net/Packet.h"
#include "game/core/Navigator.h"
#include "platform/Gfx.h"

using plat::math::Vec3;

KIV_REGISTER_CLASS(NavGotoBezier, NavCommandGoto, Hashed, &RuntimeClass::make<NavGotoBezier>);

KIV_RPC_CLASS(RPC_NavGotoBezier_addPoint, 3, NavGotoBezier, &NavGotoBezier::local_addPoint, AsVector2,
              AsVector2);
KIV_REGISTER_RPC(RPC_NavGotoBezier_addPoint);

NavGotoBezier::NavGotoBezier() = default;

void NavGotoBezier::tick(double time, double frameTime) {
  Navigator* navigator = getNavigator();
  if (navigator == nullptr) return;
  // Without a segment the path's assertion ends the program, which is right for the server's own
  // commands; a client holds its place instead of dying of what a server sent.
  NetRole* role = currentNetRole;
  if (path.segments.pFirst == nullptr && role != nullptr && !role->isServer) {
    position = navigator->position;
    heading = navigator->heading;
    return;
  }
  // Settled while the progress is still 0, before the base tick moves it, so points added in
  // flight no longer change the rate. A speed of 200 over a length of 400 gives 0.5 per second, a
  // flight of two seconds.
  if (alphaDone == 0.0f) rate = bSpeedIsRate ? speed : rateOver(speed, path.length);
  NavCommandGoto::tick(time, frameTime);
  position = path.evaluateFraction(alphaDone, &heading);
}

void NavGotoBezier::render() {
  Navigator* navigator = getNavigator();
  if (navigator == nullptr || path.segments.pFirst == nullptr) return;
  constexpr int kSamples = 32;
  Vec3 points[kSamples];
  uint32_t colours[kSamples];
  for (int i = 0; i < kSamples; ++i) {
    // Dividing by 31 puts the last of the 32 samples exactly at the end of the path.
    float f = static_cast<float>(i) / (kSamples - 1);
    float weight = parentWeightStart + (parentWeightEnd - parentWeightStart) * f;
    points[i] = navigator->toWorld(path.evaluateFraction(f), weight);
    colours[i] = 0xFF808080;
  }
  drawDebug(points, colours, kSamples, plat::gfx::prim::LineStrip);
}

void NavGotoBezier::serialize(Packet& packet) {
  NavCommandGoto::serialize(packet);
  path.serialize(packet);
}

void NavGotoBezier::addPoint(const Vec3& point, const Vec3& tangent, bool) {
  RPC_NavGotoBezier_addPoint(this, AsVector2{point}, AsVector2{tangent}).issue();
}

void NavGotoBezier::local_addPoint(const Vec3& point, const Vec3& tangent) {
  path.addPoint(point, tangent);
}
