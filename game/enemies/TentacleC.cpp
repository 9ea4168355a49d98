#include "game/enemies/TentacleC.h"

#include "engine/core/RpcCall.h"
#include "game/enemies/EnemySupport.h"

KIV_REGISTER_CLASS(TentacleC, UfoTentacle, Hashed, &RuntimeClass::make<TentacleC>);

KIV_RPC_CLASS(RPC_TentacleC_fire, 3, UfoTentacle, &UfoTentacle::local_fire, AsVector2, float);
KIV_REGISTER_RPC(RPC_TentacleC_fire);

TentacleC::TentacleC() {
  setSkin(enemysupport::findSkin("lasergun:2"));
}
