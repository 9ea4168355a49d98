/*
 * Moves the ship along its navigator's path and turns each attack into an egg. Construction goes
 * out as an RPC, and its local half sets the health and the hit sphere. Each tick copies position
 * and heading from the navigator and then hands over to Enemy. An attack splits by machine: the
 * server lays the egg, and the sound is left to the machines that draw.
 */
#include "game/enemies/EggShip.h"

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "game/core/Navigator.h"
#include "game/enemies/Egg.h"
#include "game/enemies/EnemySupport.h"
#include "game/weapons/EffectExplosion.h"

KIV_REGISTER_CLASS(EggShip, Enemy, Hashed, &RuntimeClass::make<EggShip>);

KIV_RPC_CLASS(RPC_EggShip_construct, 3, EggShip, &EggShip::local_construct);
// The pointer names Enemy's virtual method, so the call made through it still lands in EggShip's
// override.
KIV_RPC_CLASS(RPC_EggShip_onDamageTaken, 3, Enemy, &Enemy::local_onDamageTaken, AsVector2, bool);
KIV_RPC_CLASS(RPC_EggShip_attack, 3, Enemy, &Enemy::local_attack, AsVector2, int32_t);
KIV_RPC_CLASS(RPC_EggShip_onDeath, 3, Enemy, &Enemy::local_onDeath, GameObject*);
KIV_REGISTER_RPC(RPC_EggShip_construct);
KIV_REGISTER_RPC(RPC_EggShip_onDamageTaken);
KIV_REGISTER_RPC(RPC_EggShip_attack);
KIV_REGISTER_RPC(RPC_EggShip_onDeath);

using namespace enemysupport;

EggShip::EggShip() {
  setSkin(findSkin("eggShip:0"));
  basePoints = 7000;
  attackMinPause = 3.0;
  attackMaxPause = 3.0;
  burstLength = 4;
  burstGap = 0.25;
  setDrop(DROP_COIN, 0.1f, 4);
}

void EggShip::construct() {
  RPC_EggShip_construct(this).issue();
}

void EggShip::local_construct() {
  Enemy::local_construct();
  setHealth(levelScaled(1000, 200));
  addHitSphere(this, Vec3{}, 40.0f);
}

void EggShip::tick(double time, double dt) {
  Navigator* nav = getNavigator();
  nav->tick(time, dt);
  Vec3 p = nav->worldPosition;
  Vec3 rot{0.0f, 0.0f, nav->worldHeading};
  set(nullptr, &p, &rot, nullptr);
  Enemy::tick(time, dt);
}

// The egg is made on the server alone and sent as an object of its own; made of what the clients
// receive, so that the server's copy flies as theirs.
void EggShip::local_attack(const Vec3&, int32_t) {
  onServer([this] {
    // The tube lies 30 units behind the centre in the ship's own frame: at (100, 50), unscaled and
    // with heading 0, the egg starts at (70, 50).
    Vec3 tube = Navigator::asSent(local2world(Vec3{-30.0f, 0.0f, 0.0f}));
    Egg::lay(tube, Navigator::asSent(getNavigator()->worldHeading + kPi), 200.0f, false, true);
  });
  playAt("tubePop", position, 0.5f, 0.7f);
}

void EggShip::local_onDamageTaken(const Vec3& at, bool fatal) {
  // Tested before playThrottled, which moves its timer even where nothing is heard; a fatal hit
  // leaves lastRicochetTime alone.
  if (fatal || !drawsHere()) return;
  playThrottled(lastRicochetTime, "ricochet", 3, at, -0.25f, 0.25f);
}

void EggShip::local_onDeath(GameObject* killer) {
  Enemy::local_onDeath(killer);
  onClients([this] {
    const Vec3& p = position;
    addEffect(GameController::EFFECT_LAYER,
              new EffectExplosion(5, p.x, p.y, p.z, 25.0f, 100.0f, 0.0f, kTwoPi, 1.0 / 2.0, 1.0 / 1.0, 4.0f,
                                  5.0f, 0xFFFF8080));
    playAt("explosionMedium", p, 0.0f, 0.5f);
  });
}
