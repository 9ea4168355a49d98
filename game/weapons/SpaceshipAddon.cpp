/*
 * Gives an add-on its owner through an RPC: construct issues the call and local_construct does the
 * work where it runs, which derived add-ons reuse by calling it from their own local_construct.
 */
#include "game/weapons/SpaceshipAddon.h"

#include "engine/core/RpcCall.h"
#include "game/core/PlayerInfo.h"

KIV_REGISTER_CLASS(SpaceshipAddon, GameObject, Hashed, &RuntimeClass::make<SpaceshipAddon>);

KIV_RPC_CLASS(RPC_SpaceshipAddon_construct, 3, SpaceshipAddon, &SpaceshipAddon::local_construct, PlayerInfo*);
KIV_REGISTER_RPC(RPC_SpaceshipAddon_construct);

SpaceshipAddon::SpaceshipAddon() = default;

void SpaceshipAddon::construct(PlayerInfo* newOwner) {
  RPC_SpaceshipAddon_construct(this, newOwner).issue();
}

void SpaceshipAddon::local_construct(PlayerInfo* newOwner) {
  setOwner(newOwner);
}
