/*
 * Gives the saucer a beam and two lasers and decides where they point and when they fire, leaving
 * flight and timing to BossUfo. construct issues the call whose body builds the arms.
 */
#include "game/enemies/BossUfoA.h"

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "game/enemies/EnemySupport.h"
#include "game/enemies/TentacleA.h"
#include "game/enemies/TentacleB.h"

KIV_REGISTER_CLASS(BossUfoA, BossUfo, Hashed, &RuntimeClass::make<BossUfoA>);

KIV_RPC_CLASS(RPC_BossUfoA_construct, 3, BossUfoA, &BossUfoA::local_construct);
KIV_RPC_CLASS(RPC_BossUfoA_onStateChange, 3, GameObject, &GameObject::local_onStateChange);
KIV_REGISTER_RPC(RPC_BossUfoA_construct);
KIV_REGISTER_RPC(RPC_BossUfoA_onStateChange);

using plat::math::Vec3;

namespace {

const BossUfo::Arm kArms[] = {
    {&TentacleA::classRecord, Vec3{-20.0f, -20.0f, 0.0f}, 5.0f * kPi / 4.0f, false, 1},
    {&TentacleA::classRecord, Vec3{20.0f, -20.0f, 0.0f}, 7.0f * kPi / 4.0f, false, 2},
    {&TentacleB::classRecord, Vec3{0.0f, 0.0f, 0.0f}, kPi / 2.0f, true, 0},
};
const BossUfo::Tuning kTuning = {25000, 20000, 0.25f, 3,
                                 1.0,   0.5,   kArms, static_cast<int>(sizeof kArms / sizeof kArms[0])};

}  // namespace

BossUfoA::BossUfoA() {
  tuning = &kTuning;
}

void BossUfoA::construct() {
  RPC_BossUfoA_construct(this).issue();
}

void BossUfoA::local_construct() {
  constructVariant();
}

void BossUfoA::aim(float speed) {
  float halfW = enemysupport::fieldWidth() / 2.0f, halfH = enemysupport::fieldHeight() / 2.0f;
  // The beam fires at the left in volley 0, then swings slowly right from the next aim on: that
  // aim comes with speed 3, so it turns at 0.75. Volley 2 gives it no new target and fires it
  // again.
  if (volley == 0) point(CENTRE, Vec3{-0.8f * halfW, -halfH, 0.0f}, speed);
  if (volley == 1) point(CENTRE, Vec3{0.8f * halfW, -halfH, 0.0f}, 0.25f * speed);
  Vec3 ship;
  // Without a ship the lasers keep their last aim, and still fire.
  if (!randomShip(ship)) return;
  point(LEFT, ship, speed);
  point(RIGHT, ship, speed);
}

void BossUfoA::fire() {
  if (volley == 0 || volley == 2) shoot(CENTRE);
  shoot(LEFT);
  shoot(RIGHT);
}
