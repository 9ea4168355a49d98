/*
 * Opens each round with both beams and both lasers at once, then keeps the two egg tubes firing in
 * turn through all eight volleys. The volley counter kept by BossUfo selects the arms in both aim
 * and fire, and construct issues the call that builds them.
 */
#include "game/enemies/BossUfoD.h"

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "game/enemies/EnemySupport.h"
#include "game/enemies/TentacleA.h"
#include "game/enemies/TentacleB.h"
#include "game/enemies/TentacleC.h"

KIV_REGISTER_CLASS(BossUfoD, BossUfo, Hashed, &RuntimeClass::make<BossUfoD>);

KIV_RPC_CLASS(RPC_BossUfoD_construct, 3, BossUfoD, &BossUfoD::local_construct);
KIV_RPC_CLASS(RPC_BossUfoD_onStateChange, 3, GameObject, &GameObject::local_onStateChange);
KIV_REGISTER_RPC(RPC_BossUfoD_construct);
KIV_REGISTER_RPC(RPC_BossUfoD_onStateChange);

using plat::math::Vec3;

namespace {

const BossUfo::Arm kArms[] = {
    {&TentacleC::classRecord, Vec3{-20.0f, -20.0f, 0.0f}, 5.0f * kPi / 4.0f, false, 2},
    {&TentacleC::classRecord, Vec3{20.0f, -20.0f, 0.0f}, 7.0f * kPi / 4.0f, false, 3},
    {&TentacleA::classRecord, Vec3{-40.0f, 0.0f, 0.0f}, 3.0f * kPi / 4.0f, true, 1},
    {&TentacleA::classRecord, Vec3{40.0f, 0.0f, 0.0f}, kPi / 4.0f, true, 4},
    {&TentacleB::classRecord, Vec3{-10.0f, 10.0f, 0.0f}, kPi / 2.0f, true, 0},
    {&TentacleB::classRecord, Vec3{10.0f, 10.0f, 0.0f}, kPi / 2.0f, true, 5},
};
const BossUfo::Tuning kTuning = {500000, 180000, 0.4f,  8,
                                 0.1,    0.1,    kArms, static_cast<int>(sizeof kArms / sizeof kArms[0])};

}  // namespace

BossUfoD::BossUfoD() {
  tuning = &kTuning;
}

void BossUfoD::construct() {
  RPC_BossUfoD_construct(this).issue();
}

void BossUfoD::local_construct() {
  constructVariant();
}

void BossUfoD::aim(float speed) {
  float halfW = enemysupport::fieldWidth() / 2.0f, halfH = enemysupport::fieldHeight() / 2.0f;
  Vec3 ship;
  // Looked up first but tested later, because the beams aim at fixed points near the lower corners
  // and need no ship.
  bool found = randomShip(ship);
  if (volley == 0) {
    point(BEAM_LEFT, Vec3{-0.8f * halfW, -halfH, 0.0f}, speed);
    point(BEAM_RIGHT, Vec3{0.8f * halfW, -halfH, 0.0f}, speed);
    if (found) {
      point(OUTER_LEFT, ship, speed);
      point(OUTER_RIGHT, ship, speed);
    }
  }
  if (!found) return;
  // Both tubes follow the ship at every aim although only one fires, so each has already been
  // turning when its volley comes.
  point(INNER_LEFT, ship, speed);
  point(INNER_RIGHT, ship, speed);
}

void BossUfoD::fire() {
  if (volley == 0) {
    for (int ref : {BEAM_LEFT, BEAM_RIGHT, OUTER_LEFT, OUTER_RIGHT}) shoot(ref);
  }
  // Even volleys fire the left tube and odd ones the right, four shots each out of eight.
  shoot(volley % 2 == 0 ? INNER_LEFT : INNER_RIGHT);
}
