/*
 * Tunes the shared winged boss into one variant, and adds an entrance cry and a camera shake to
 * its networked construction.
 */
#include "game/enemies/BossVorpletA.h"

#include "engine/audio/Sound.h"
#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/RpcCall.h"
#include "game/enemies/EnemySupport.h"

KIV_REGISTER_CLASS(BossVorpletA, BossVorplet, Hashed, &RuntimeClass::make<BossVorpletA>);

KIV_RPC_CLASS(RPC_BossVorpletA_construct, 3, BossVorpletA, &BossVorpletA::local_construct, float);
KIV_REGISTER_RPC(RPC_BossVorpletA_construct);

BossVorpletA::BossVorpletA() {
  tune(10000, 50000, 60.0f, 50.0f, 150.0f, 1.0f, 3.0, 10.0, 6.0, 0.0f);
  setDrop(DROP_FOOD_8, 1.0f, 1);
  setDrop(DROP_FOOD_7, 1.0f, 1);
  setDrop(DROP_FOOD_6, 1.0f, 1);
  setDrop(DROP_FOOD_SMALL, 1.0f, 5);
  setDrop(DROP_FOOD_0, 1.0f, 10);
}

void BossVorpletA::construct(float x) {
  RPC_BossVorpletA_construct(this, x).issue();
}

// The base sets the boss up first. The cry and the shake are for the clients, and the shake is
// skipped while there is no game.
void BossVorpletA::local_construct(float x) {
  BossVorplet::local_construct(x);
  enemysupport::onClients([] {
    playSoundLocal(kiv->pResourceManager->get<Sound>("vorpBossCry"));
    if (GameController* gc = GameController::current()) gc->shake(0.025, 2.0);
  });
}
