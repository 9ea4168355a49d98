/*
 * Moves in a straight line by blending between two points with the command's progress. The first
 * tick captures the start and works out the rate, the base tick then advances the progress, and
 * the position follows from it. The target has to be set by local_construct before that first
 * tick.
 */
#include "game/core/NavGotoLinear.h"

#include <cmath>

#include "engine/core/RpcCall.h"
#include "engine/graphics/Renderable.h"
#include "engine/net/Packet.h"
#include "game/core/Navigator.h"
#include "platform/Gfx.h"

using plat::math::Vec3;

KIV_REGISTER_CLASS(NavGotoLinear, NavCommandGoto, Hashed, &RuntimeClass::make<NavGotoLinear>);

KIV_RPC_CLASS(RPC_NavGotoLinear_construct, 3, NavGotoLinear, &NavGotoLinear::local_construct, float, bool,
              AsVector2);
KIV_REGISTER_RPC(RPC_NavGotoLinear_construct);

NavGotoLinear::NavGotoLinear() = default;

void NavGotoLinear::tick(double time, double frameTime) {
  Navigator* navigator = getNavigator();
  if (navigator == nullptr) return;
  if (alphaDone == 0.0f) {
    // Captured here and not at construction, so a queued command sets off from where the one
    // before it left the navigator. A replay with its progress set back to 0 captures it again.
    start = navigator->position;
    heading = navigator->heading;
    if (bSpeedIsRate) {
      rate = speed;
    } else {
      // The speed is measured in the world, toward where the target will be in the frame that the
      // flight ends in.
      float weight = parentWeightEnd > 0.0f ? parentWeightEnd : navigator->parentWeight;
      Renderable* frame = navigator->groupFrame();
      Vec3 destination =
          weight > 0.0f && frame != nullptr ? plat::math::transformCoord(target, frame->world) : target;
      Vec3 d = destination - navigator->worldPosition;
      // For a world distance of (300, 400), which is 500 long, a speed of 250 gives a rate of 0.5
      // per second.
      rate = rateOver(speed, std::sqrt(plat::math::dot(d, d)));
    }
  }
  NavCommandGoto::tick(time, frameTime);
  // Uses the progress just advanced by the base tick; at 0.25 a quarter of the way is done.
  position = start + (target - start) * alphaDone;
}

void NavGotoLinear::render() {
  Navigator* navigator = getNavigator();
  if (navigator == nullptr) return;
  const Vec3 points[2] = {navigator->toWorld(start, 1.0f), navigator->toWorld(target, 1.0f)};
  const uint32_t colours[2] = {0xFF808080, 0xFFFFFFFF};
  drawDebug(points, colours, 2, plat::gfx::prim::LineList);
}

void NavGotoLinear::serialize(Packet& packet) {
  NavCommandGoto::serialize(packet);
  packet.doVector2(start);
  packet.doVector2(target);
}

void NavGotoLinear::construct(float newSpeed, bool speedIsRate, const Vec3& newTarget) {
  RPC_NavGotoLinear_construct(this, newSpeed, speedIsRate, AsVector2{newTarget}).issue();
}

void NavGotoLinear::local_construct(float newSpeed, bool speedIsRate, const Vec3& newTarget) {
  speed = newSpeed;
  bSpeedIsRate = speedIsRate;
  target = newTarget;
}
