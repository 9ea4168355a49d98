#include "game/enemies/TentacleE.h"

#include "engine/core/RpcCall.h"
#include "game/enemies/EnemySupport.h"

KIV_REGISTER_CLASS(TentacleE, UfoTentacle, Hashed, &RuntimeClass::make<TentacleE>);

KIV_RPC_CLASS(RPC_TentacleE_fire, 3, UfoTentacle, &UfoTentacle::local_fire, AsVector2, float);
KIV_REGISTER_RPC(RPC_TentacleE_fire);

TentacleE::TentacleE() {
  setSkin(enemysupport::findSkin("lasergun:4"));
}
