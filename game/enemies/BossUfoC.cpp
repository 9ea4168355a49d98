/*
 * Points four bolt guns at a random player's ship before each volley and adds one beam shot per
 * round of volleys. The states in BossUfo call aim and then fire with the same volley number, and
 * construct issues the call that builds the five arms.
 */
#include "game/enemies/BossUfoC.h"

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "game/enemies/EnemySupport.h"
#include "game/enemies/TentacleB.h"
#include "game/enemies/TentacleE.h"

KIV_REGISTER_CLASS(BossUfoC, BossUfo, Hashed, &RuntimeClass::make<BossUfoC>);

KIV_RPC_CLASS(RPC_BossUfoC_construct, 3, BossUfoC, &BossUfoC::local_construct);
KIV_RPC_CLASS(RPC_BossUfoC_onStateChange, 3, GameObject, &GameObject::local_onStateChange);
KIV_REGISTER_RPC(RPC_BossUfoC_construct);
KIV_REGISTER_RPC(RPC_BossUfoC_onStateChange);

using plat::math::Vec3;

namespace {

const BossUfo::Arm kArms[] = {
    {&TentacleE::classRecord, Vec3{-20.0f, -20.0f, 0.0f}, 5.0f * kPi / 4.0f, false, 2},
    {&TentacleE::classRecord, Vec3{20.0f, -20.0f, 0.0f}, 7.0f * kPi / 4.0f, false, 3},
    {&TentacleE::classRecord, Vec3{-40.0f, 0.0f, 0.0f}, 3.0f * kPi / 4.0f, false, 1},
    {&TentacleE::classRecord, Vec3{40.0f, 0.0f, 0.0f}, kPi / 4.0f, false, 4},
    {&TentacleB::classRecord, Vec3{0.0f, 10.0f, 0.0f}, kPi / 2.0f, true, 0},
};
const BossUfo::Tuning kTuning = {250000, 140000, 0.35f, 3,
                                 0.1,    0.4,    kArms, static_cast<int>(sizeof kArms / sizeof kArms[0])};

}  // namespace

BossUfoC::BossUfoC() {
  tuning = &kTuning;
}

void BossUfoC::construct() {
  RPC_BossUfoC_construct(this).issue();
}

void BossUfoC::local_construct() {
  constructVariant();
}

void BossUfoC::aim(float speed) {
  Vec3 ship;
  if (!randomShip(ship)) return;
  // The beam is aimed once but fires one volley later, in volley 1, so it strikes where the ship
  // was at the first aim and not where the guns now point.
  if (volley == 0) point(CENTRE, ship, speed);
  for (int ref : {OUTER_LEFT, INNER_LEFT, INNER_RIGHT, OUTER_RIGHT}) point(ref, ship, speed);
}

void BossUfoC::fire() {
  if (volley == 1) shoot(CENTRE);
  // The guns fire even if no ship was found, along whatever aim they last had.
  for (int ref : {OUTER_LEFT, INNER_LEFT, INNER_RIGHT, OUTER_RIGHT}) shoot(ref);
}
