/*
 * Keeps a formation moving by giving the group's own navigator a new curved leg whenever it has no
 * current command. tick decides this on the server alone, after the base class has ticked, and
 * startLeg builds the leg, registers it, gives it its two points and only then hands it to the
 * navigator. The rectangle, speed and handle length set by construct serve for every leg.
 */
#include "game/core/GroupRandomMotion.h"

#include <cmath>

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "engine/net/ClearedFlag.h"
#include "engine/net/NetRole.h"
#include "game/core/NavGotoBezier.h"
#include "game/core/Navigator.h"
#include "platform/Sys.h"

using plat::math::Vec3;

KIV_REGISTER_CLASS(GroupRandomMotion, EnemyGroup, Hashed, &RuntimeClass::make<GroupRandomMotion>);

KIV_RPC_CLASS(RPC_GroupRandomMotion_construct, 3, GroupRandomMotion, &GroupRandomMotion::local_construct,
              float, bool, float, float, float, float, float);
KIV_REGISTER_RPC(RPC_GroupRandomMotion_construct);

void GroupRandomMotion::construct(float newSpeed, bool speedIsRate, float newHandle, float newMinX,
                                  float newMaxX, float newMinY, float newMaxY) {
  RPC_GroupRandomMotion_construct(this, newSpeed, speedIsRate, newHandle, newMinX, newMaxX, newMinY, newMaxY)
      .issue();
}

void GroupRandomMotion::local_construct(float newSpeed, bool speedIsRate, float newHandle, float newMinX,
                                        float newMaxX, float newMinY, float newMaxY) {
  EnemyGroup::local_construct();
  speed = newSpeed;
  bSpeedIsRate = speedIsRate;
  handle = newHandle;
  minX = newMinX;
  maxX = newMaxX;
  minY = newMinY;
  maxY = newMaxY;
}

void GroupRandomMotion::tick(double time, double dt) {
  EnemyGroup::tick(time, dt);
  NetRole* role = currentNetRole;
  if (role == nullptr || !role->isServer || bDead) return;
  ClearedFlag serverOnly(role->bExecutesOnClient);
  Navigator* nav = getNavigator();
  if (nav != nullptr && nav->getCurrentCommand() == nullptr) startLeg();
}

// The leg is made of what the clients receive of it, so that the server's copy flies the same.
void GroupRandomMotion::startLeg() {
  Navigator* nav = getNavigator();
  float r1 = static_cast<float>(plat::sys::crtRand() / 32768.0);
  float r2 = static_cast<float>(plat::sys::crtRand() / 32768.0);
  // r2 picks the x and r1 the y, each from 0 up to but not including 1: with minX -100, maxX 300
  // and r2 = 0.25 the leg ends at x = 0.
  Vec3 target = Navigator::asSent(Vec3{minX + r2 * (maxX - minX), minY + r1 * (maxY - minY), 0.0f});
  auto* leg = new NavGotoBezier();
  currentNetRole->registerObject(leg, 0);
  leg->construct(Navigator::asSent(speed), bSpeedIsRate);
  leg->callNetPostReplicate();
  float h = nav->worldHeading;
  Vec3 from = Navigator::asSent(nav->worldPosition);
  // The first handle points along the present heading, so the group curves out of its old course
  // instead of turning on the spot. At heading 0 a handle of 200 gives (200, 0).
  leg->addPoint(from, Navigator::asSent(Vec3{std::cos(h), std::sin(h), 0.0f} * handle));
  leg->addPoint(target, Navigator::asSent(directionTowards(from, target, h) * handle));
  nav->add(leg);
}
