/*
 * Carries a rocket along its navigator's path and shows its trail, sound and explosion on clients.
 * Each tick advances the navigator first, then takes the position from it, and clients also take
 * the heading and add puffs. The explosion is an RPC of its own, apart from death: local_onDeath
 * issues it, and a derived class can issue it for a rocket that was not shot down.
 */
#include "game/enemies/Rocket.h"

#include <cmath>

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "game/core/Navigator.h"
#include "game/enemies/EnemySupport.h"
#include "game/weapons/EffectExplosion.h"
#include "game/weapons/EffectSmoke.h"

KIV_REGISTER_CLASS(Rocket, Enemy, Hashed, &RuntimeClass::make<Rocket>);

KIV_RPC_CLASS(RPC_Rocket_construct, 3, Rocket, &Rocket::local_construct);
KIV_RPC_CLASS(RPC_Rocket_detonate, 3, Rocket, &Rocket::local_detonate);
KIV_RPC_CLASS(RPC_Rocket_onDeath, 3, Enemy, &Enemy::local_onDeath, GameObject*);
KIV_REGISTER_RPC(RPC_Rocket_construct);
KIV_REGISTER_RPC(RPC_Rocket_detonate);
KIV_REGISTER_RPC(RPC_Rocket_onDeath);

using namespace enemysupport;

Rocket::Rocket() {
  setSkin(findSkin("rocket:0"));
  basePoints = 2500;
  setDrop(DROP_COIN, 1.0f, 1);
}

void Rocket::construct() {
  RPC_Rocket_construct(this).issue();
}

void Rocket::detonate() {
  RPC_Rocket_detonate(this).issue();
}

void Rocket::local_construct() {
  Enemy::local_construct();
  setHealth(levelScaled(100, 200));
  addHitSphere(this, Vec3{}, 24.0f);
}

void Rocket::tick(double time, double dt) {
  Navigator* nav = getNavigator();
  nav->tick(time, dt);
  setPosition(nav->worldPosition.x, nav->worldPosition.y, nav->worldPosition.z);
  onClients([this, nav, dt] {
    float h = nav->worldHeading;
    setAngle(h);
    puffTimer += dt;
    // The timer restarts from zero and drops the remainder, so a tick makes at most one puff. With
    // steps of 0.03 s a puff comes every 0.06 s, not every 0.05.
    if (puffTimer >= puffInterval) {
      puffTimer = 0.0;
      // The puff starts 25 units behind the centre, opposite to the heading: at heading 0 that is
      // 25 to the left.
      Vec3 p = nav->worldPosition + Vec3{std::cos(h + kPi), std::sin(h + kPi), 0.0f} * 25.0f;
      addEffectFirst(GameController::LOW_EFFECT_LAYER,
                     new EffectExplosion(1, p.x, p.y, p.z, 10.0f, 50.0f, h + kPi, 0.0123f, 1.0 / 2.0,
                                         1.0 / 2.0, 1.0f, 2.0f, 0xFFFF8080));
    }
    if (bRocketSoundPending && isVisible()) {
      playAt("rocketSound", position, -0.25f, 0.25f);
      bRocketSoundPending = false;
    }
  });
  Enemy::tick(time, dt);
}

void Rocket::local_onDeath(GameObject* killer) {
  Enemy::local_onDeath(killer);
  // The effects are left to local_detonate, so a rocket shot down and one that reaches the end of
  // its path explode alike.
  detonate();
}

void Rocket::local_detonate() {
  onClients([this] {
    const Vec3& p = position;
    addEffect(GameController::EFFECT_LAYER, new EffectSmoke(5, p.x, p.y, p.z, 20.0f, 100.0f, 0.0f, kPi,
                                                            1.0 / 2.0, 1.0 / 2.0, 3.0f, 4.0f, 0xFF606060));
    addEffect(GameController::EFFECT_LAYER, new EffectSmoke(5, p.x, p.y, p.z, 20.0f, 80.0f, 0.0f, kPi,
                                                            1.0 / 2.0, 1.0 / 2.0, 2.0f, 3.0f, 0xFFA0A0A0));
    playAt("explosionMedium", p, -0.25f, -0.25f);
    // The controller may be absent, and then only the shake is left out; addEffect makes the same
    // check for itself.
    if (GameController* gc = GameController::current()) gc->shake(0.06, 0.35);
  });
}
