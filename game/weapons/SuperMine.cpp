/*
 * Leaves a bomb at a fixed point and sets it off when its time is up. construct and explode only
 * issue calls; the local_ bodies do the work wherever those calls run. The server alone counts the
 * fuse down in tick, issues the blast and then marks the mine dead.
 */
#include "game/weapons/SuperMine.h"

#include "engine/core/RpcCall.h"
#include "game/core/GameController.h"
#include "game/core/GameStatistics.h"
#include "game/core/PlayerInfo.h"
#include "game/enemies/EnemySupport.h"
#include "game/weapons/EffectFlareBurst.h"
#include "game/weapons/SuperMissile.h"

KIV_REGISTER_CLASS(SuperMine, GameObject, Hashed, &RuntimeClass::make<SuperMine>);

KIV_RPC_CLASS(RPC_SuperMine_construct, 3, SuperMine, &SuperMine::local_construct, PlayerInfo*, AsVector2);
KIV_RPC_CLASS(RPC_SuperMine_explode, 3, SuperMine, &SuperMine::local_explode);
KIV_REGISTER_RPC(RPC_SuperMine_construct);
KIV_REGISTER_RPC(RPC_SuperMine_explode);

using namespace enemysupport;

SuperMine::SuperMine() = default;

void SuperMine::construct(PlayerInfo* newOwner, const Vec3& at) {
  RPC_SuperMine_construct(this, newOwner, AsVector2{at}).issue();
}

void SuperMine::explode() {
  RPC_SuperMine_explode(this).issue();
}

void SuperMine::local_construct(PlayerInfo* newOwner, const Vec3& at) {
  setOwner(newOwner);
  setPosition(at.x, at.y, at.z);
  if (GameController* gc = GameController::current()) gc->waveStats.missilesUsed += 1;
  onClients([&] {
    if (detail() > 0) addLast(new EffectFlareBurst(at.x, at.y, at.z, 6.0));
    playAt("superMine", at, 0.0f, 0.0f);
  });
}

void SuperMine::tick(double time, double dt) {
  onServer([&] {
    fuse -= dt;
    // With the fuse at 1.0 and ticks of 0.25 s, the fourth tick brings it to 0 and sets off the
    // blast.
    if (fuse <= 0.0) {
      explode();
      bDead = true;
    }
  });
  KivBase::tick(time, dt);
}

void SuperMine::local_explode() {
  // The last argument leaves out the fireball, so the mine shows only its ring, the shake and the
  // sound.
  SuperMissile::blast(this, 0xFF00C0FF, false);
}
