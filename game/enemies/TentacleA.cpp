#include "game/enemies/TentacleA.h"

#include "engine/core/RpcCall.h"
#include "game/enemies/EnemySupport.h"

KIV_REGISTER_CLASS(TentacleA, UfoTentacle, Hashed, &RuntimeClass::make<TentacleA>);

KIV_RPC_CLASS(RPC_TentacleA_fire, 3, UfoTentacle, &UfoTentacle::local_fire, AsVector2, float);
KIV_REGISTER_RPC(RPC_TentacleA_fire);

TentacleA::TentacleA() {
  setSkin(enemysupport::findSkin("lasergun:0"));
}
