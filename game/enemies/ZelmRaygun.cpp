/*
 * Drives the gun through a ring of states, where entering one state queues the next with a delay.
 * The slide is the exception: its length depends on the path, so the server's tick watches the
 * navigator and starts the charge when the flight is over. Construction and shots are issued as
 * RPCs, whose local_ halves do the work. The navigator moves along a straight line, and tick bends
 * that line into the rim's curve for the visible position.
 */
#include "game/enemies/ZelmRaygun.h"

#include <cmath>

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "engine/net/Packet.h"
#include "game/core/Navigator.h"
#include "game/enemies/EnemySupport.h"
#include "game/weapons/BulletTaperZelm.h"

KIV_REGISTER_CLASS(ZelmRaygun, Enemy, Hashed, &RuntimeClass::make<ZelmRaygun>);

KIV_RPC_CLASS(RPC_ZelmRaygun_construct, 3, ZelmRaygun, &ZelmRaygun::local_construct, float, float);
KIV_RPC_CLASS(RPC_ZelmRaygun_attack, 3, ZelmRaygun, &ZelmRaygun::local_attack, AsVector2, int32_t);
KIV_RPC_CLASS(RPC_ZelmRaygun_onStateChange, 3, GameObject, &GameObject::local_onStateChange);
KIV_REGISTER_RPC(RPC_ZelmRaygun_construct);
KIV_REGISTER_RPC(RPC_ZelmRaygun_attack);
KIV_REGISTER_RPC(RPC_ZelmRaygun_onStateChange);

using namespace enemysupport;

ZelmRaygun::ZelmRaygun() {
  setSkin(findSkin("zelmRaygun:0"));
  // A part of the shell that cannot be killed: counted, it would bar the last wave's clean sweep.
  bCountsAsEnemy = false;
}

void ZelmRaygun::construct(float newRimMin, float newRimMax) {
  RPC_ZelmRaygun_construct(this, newRimMin, newRimMax).issue();
}

// Of what the clients receive, so that the server's beam stands where theirs does.
void ZelmRaygun::attack(const Vec3& at, int32_t kind) {
  RPC_ZelmRaygun_attack(this, AsVector2{Navigator::asSent(at)}, kind).issue();
}

void ZelmRaygun::local_construct(float newRimMin, float newRimMax) {
  Enemy::local_construct();
  rimMinX = newRimMin;
  rimMaxX = newRimMax;
  setAngle(3.0f * kPi / 2.0f);
  NetRandom& random = currentNetRole->netRandom;
  // The order of the draws from netRandom matters: first the starting x, then the delay before the
  // first slide, 7 to 8.
  float x0 = rimMinX + random.getF(rimMaxX - rimMinX);
  getNavigator()->jumpTo(Vec3{x0, 150.0f, 0.0f}, 0.0f, 1.0f);
  addHitSphere(this, Vec3{48.0f, 0.0f, 0.0f}, 24.0f);
  setState(SLIDE, 7.0 + random.getF(1.0f));
}

void ZelmRaygun::tick(double time, double dt) {
  Navigator* nav = getNavigator();
  // Two ticks with the same dt advance the navigator by two frames' worth of time in each frame.
  nav->tick(time, dt);
  nav->tick(time, dt);
  const Vec3& n = nav->worldPosition;
  // The navigator keeps its own y of 150, so the dip never adds up. At x = 0 the gun stands at 150
  // - 110 = 40, at x = 500 or -500 the cosine is 0 and it stands at 150.
  setPosition(n.x, n.y - 110.0f * std::cos(n.x * kPi / 1000.0f), n.z);
  onServer([this, nav] {
    // Once the slide is done; no later state is pending while it lasts.
    if (state == SLIDE && pending == SLIDE && nav->getCurrentCommand() == nullptr) setState(CHARGE, 0.0);
  });
  Enemy::tick(time, dt);
}

void ZelmRaygun::local_onStateChange() {
  switch (state) {
    case SLIDE: {
      float x = rimMinX + currentNetRole->netRandom.getF(rimMaxX - rimMinX);
      flyStraight(this, 150.0f, false, Vec3{x, 150.0f, 0.0f});
      break;
    }
    case CHARGE:
      playAt("zelmBeamCharge", position, 0.0f, 0.0f);
      setState(FIRE, 1.0);
      break;
    case FIRE:
      // Only the server issues the shot, so one FIRE state gives one attack call, carrying the
      // server's position.
      onServer([this] { attack(position, 1); });
      setState(REST, 0.0);
      break;
    case REST:
      setState(SLIDE, 1.5);
      break;
    default:
      break;
  }
}

// A wide beam straight down from 120 below the gun, ending with it.
void ZelmRaygun::local_attack(const Vec3& at, int32_t) {
  Bullet::fireAtShips<BulletTaperZelm>([&](BulletTaperZelm* beam) {
    beam->construct(this, at.x, at.y - 120.0f, at.z, 3.0f * kPi / 2.0f, kPi / 16.0f, 0.75);
  });
}

void ZelmRaygun::serialize(Packet& packet) {
  Enemy::serialize(packet);
  ObjectState::serialize(packet);
  // Reading goes into copies first: a packet that fails leaves the old limits standing.
  float lo = rimMinX, hi = rimMaxX;
  packet.doFloat(lo);
  packet.doFloat(hi);
  if (packet.isWriting || packet.hasFailed()) return;
  rimMinX = lo;
  rimMaxX = hi;
}
