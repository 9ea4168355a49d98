#include "game/enemies/TentacleB.h"

#include "engine/core/RpcCall.h"
#include "game/enemies/EnemySupport.h"

KIV_REGISTER_CLASS(TentacleB, UfoTentacle, Hashed, &RuntimeClass::make<TentacleB>);

KIV_RPC_CLASS(RPC_TentacleB_fire, 3, UfoTentacle, &UfoTentacle::local_fire, AsVector2, float);
KIV_REGISTER_RPC(RPC_TentacleB_fire);

TentacleB::TentacleB() {
  setSkin(enemysupport::findSkin("lasergun:1"));
}
