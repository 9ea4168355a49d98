/*
 * Lays an egg 20 units along the aim when the base class's fire call reaches local_fire by virtual
 * dispatch.
 */
#include "game/enemies/TentacleC.h"

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "game/enemies/Egg.h"
#include "game/enemies/EnemySupport.h"

KIV_REGISTER_CLASS(TentacleC, UfoTentacle, Hashed, &RuntimeClass::make<TentacleC>);

KIV_RPC_CLASS(RPC_TentacleC_fire, 3, UfoTentacle, &UfoTentacle::local_fire, AsVector2, float);
KIV_REGISTER_RPC(RPC_TentacleC_fire);

using namespace enemysupport;

TentacleC::TentacleC() {
  setSkin(findSkin("lasergun:2"));
}

void TentacleC::local_fire(const Vec3& at, float angle) {
  Vec3 m = muzzle(at, angle, 20.0f);
  Egg::lay(m, angle, 200.0f, false, true);
  // The sound is placed at the gun's own position, not at the muzzle.
  playAt("tubePop", at, 0.0f, 0.5f);
}
