/*
 * Arms the saucer with four egg tubes that fire together in each volley, spreading further around
 * a player's ship as the volley counter rises. BossUfo supplies the flight and the timing, and
 * construct issues the call that builds the arms.
 */
#include "game/enemies/BossUfoB.h"

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "game/enemies/EnemySupport.h"
#include "game/enemies/TentacleC.h"

KIV_REGISTER_CLASS(BossUfoB, BossUfo, Hashed, &RuntimeClass::make<BossUfoB>);

KIV_RPC_CLASS(RPC_BossUfoB_construct, 3, BossUfoB, &BossUfoB::local_construct);
KIV_RPC_CLASS(RPC_BossUfoB_onStateChange, 3, GameObject, &GameObject::local_onStateChange);
KIV_REGISTER_RPC(RPC_BossUfoB_construct);
KIV_REGISTER_RPC(RPC_BossUfoB_onStateChange);

using plat::math::Vec3;

namespace {

const BossUfo::Arm kArms[] = {
    {&TentacleC::classRecord, Vec3{-20.0f, -20.0f, 0.0f}, 5.0f * kPi / 4.0f, false, 1},
    {&TentacleC::classRecord, Vec3{20.0f, -20.0f, 0.0f}, 7.0f * kPi / 4.0f, false, 2},
    {&TentacleC::classRecord, Vec3{-40.0f, 0.0f, 0.0f}, 3.0f * kPi / 4.0f, false, 0},
    {&TentacleC::classRecord, Vec3{40.0f, 0.0f, 0.0f}, kPi / 4.0f, false, 3},
};
const BossUfo::Tuning kTuning = {100000, 80000, 0.3f,  4,
                                 0.1,    0.4,   kArms, static_cast<int>(sizeof kArms / sizeof kArms[0])};

}  // namespace

BossUfoB::BossUfoB() {
  tuning = &kTuning;
}

void BossUfoB::construct() {
  RPC_BossUfoB_construct(this).issue();
}

void BossUfoB::local_construct() {
  constructVariant();
}

void BossUfoB::aim(float speed) {
  Vec3 ship;
  // With no ship to aim at, the tubes keep their earlier direction and fire anyway.
  if (!randomShip(ship)) return;
  auto v = static_cast<float>(volley);
  // Volley 0 sends all four at the ship itself. By volley 3, the last, the outer pair aims 300 to
  // either side and the inner pair 150.
  point(OUTER_LEFT, ship + Vec3{-100.0f * v, 0.0f, 0.0f}, speed);
  point(INNER_LEFT, ship + Vec3{-50.0f * v, 0.0f, 0.0f}, speed);
  point(INNER_RIGHT, ship + Vec3{50.0f * v, 0.0f, 0.0f}, speed);
  point(OUTER_RIGHT, ship + Vec3{100.0f * v, 0.0f, 0.0f}, speed);
}

void BossUfoB::fire() {
  for (int ref : {OUTER_LEFT, INNER_LEFT, INNER_RIGHT, OUTER_RIGHT}) shoot(ref);
}
