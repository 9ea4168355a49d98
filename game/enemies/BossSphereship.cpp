/*
 * Runs a boss that alternates between flying a path and firing four beams. The navigator moves it
 * on all machines; when a path ends, the server issues the attack and then sends the boss on to a
 * random point. Its roll is kept by the clients alone and serves the picture, so neither the beams
 * nor the hits depend on it. There are no stages: the first death is final.
 */
#include "game/enemies/BossSphereship.h"

#include <algorithm>
#include <cmath>

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "game/core/Navigator.h"
#include "game/enemies/EnemySupport.h"
#include "game/weapons/BulletTaperGreen.h"
#include "game/weapons/EffectExplosion.h"
#include "game/weapons/EffectSmoke.h"
#include "game/weapons/EffectSparks.h"

KIV_REGISTER_CLASS(BossSphereship, Enemy, Hashed, &RuntimeClass::make<BossSphereship>);

KIV_RPC_CLASS(RPC_BossSphereship_construct, 3, BossSphereship, &BossSphereship::local_construct);
KIV_RPC_CLASS(RPC_BossSphereship_onDamageTaken, 3, Enemy, &Enemy::local_onDamageTaken, AsVector2, bool);
KIV_RPC_CLASS(RPC_BossSphereship_attack, 3, BossSphereship, &BossSphereship::local_attack, AsVector2,
              int32_t);
KIV_RPC_CLASS(RPC_BossSphereship_onDeath, 3, Enemy, &Enemy::local_onDeath, GameObject*);
KIV_REGISTER_RPC(RPC_BossSphereship_construct);
KIV_REGISTER_RPC(RPC_BossSphereship_onDamageTaken);
KIV_REGISTER_RPC(RPC_BossSphereship_attack);
KIV_REGISTER_RPC(RPC_BossSphereship_onDeath);

using namespace enemysupport;

BossSphereship::BossSphereship() {
  setSkin(findSkin("sphereship:0"));
  basePoints = 75000;
  weakKinds = 4;
  setDrop(DROP_POWERUP, 1.0f, 1);
}

void BossSphereship::construct() {
  RPC_BossSphereship_construct(this).issue();
}

// Of the point as the clients receive it, as every attack is.
void BossSphereship::attack(const Vec3& at, int32_t kind) {
  RPC_BossSphereship_attack(this, AsVector2{Navigator::asSent(at)}, kind).issue();
}

void BossSphereship::local_construct() {
  Enemy::local_construct();
  setHealth(100000);
  float height = fieldHeight();
  // At a field height of 600 this leads from y = 450 down to y = 150, and its end sets off the
  // first attack.
  flyBezier(this, 0.25f, true,
            {{Vec3{0.0f, 0.75f * height, 0.0f}, Vec3{}}, {Vec3{0.0f, 0.25f * height, 0.0f}, Vec3{}}});
  // The sphere sits on the boss's own centre, so rolling the picture does not move it.
  addHitSphere(this, Vec3{}, 80.0f);
}

void BossSphereship::tick(double time, double dt) {
  Navigator* nav = getNavigator();
  // The navigator has to advance first, or the boss would be placed where it was a tick ago.
  nav->tick(time, dt);
  setPosition(nav->worldPosition.x, nav->worldPosition.y, nav->worldPosition.z);
  onServer([this, nav] {
    if (nav->getCurrentCommand() != nullptr) return;
    // The attack comes before the new path is set, so the beams start from the point where the
    // boss came to rest. The rhythm of fire therefore follows the length of the paths.
    attack(position, 0);
    // The height is drawn first, then the side. Two draws of 0.5 give the target (0, 25).
    float y = crtFraction() * 350.0f - 150.0f;
    float x = crtFraction() * 600.0f - 300.0f;
    // The new path begins where the navigator now stands, which avoids a jump.
    flyBezierAsSent(this, 0.25f, true, {{nav->position, Vec3{}}, {Vec3{x, y, 0.0f}, Vec3{}}});
  });
  onClients([this, nav, dt] {
    // 0.05 a frame at the 100 frames a second of the default limit, by time, so that the sphere
    // rolls alike at any frame rate.
    float push = kSpinPush * static_cast<float>(dt) * std::cos(nav->worldHeading);
    // Flying right lowers the spin, which rolls the sphere clockwise; flying left raises it, and
    // straight up or down leaves it alone. The limit is one full turn a second either way.
    spin = std::clamp(spin - push, -kTwoPi, kTwoPi);
    setAngle(rotation.z + spin * static_cast<float>(dt));
  });
  Enemy::tick(time, dt);
}

// Right, up, left and down, whatever its spin.
void BossSphereship::local_attack(const Vec3& at, int32_t) {
  for (int i = 0; i < 4; ++i) {
    // Steps of a quarter turn taken from i alone. Using the rotation instead would aim the beams
    // differently from machine to machine, since the roll is not kept in step between them.
    float heading = static_cast<float>(i) * kPi / 2.0f;
    Bullet::fireAtShips<BulletTaperGreen>(
        [&](BulletTaperGreen* beam) { beam->construct(this, at.x, at.y, at.z, heading, kPi / 8.0f, 1.0); });
  }
}

void BossSphereship::local_onDamageTaken(const Vec3& at, bool fatal) {
  // The killing hit makes no ricochet, because the death brings its own explosion sound.
  if (fatal || !drawsHere()) return;
  playThrottled(lastRicochetTime, "ricochet", 3, at, -0.25f, 0.25f);
}

void BossSphereship::local_onDeath(GameObject* killer) {
  // The base class's death handling runs on every machine that gets the call, before the part
  // meant for clients.
  Enemy::local_onDeath(killer);
  onClients([this] {
    // Smoke, sparks and explosion all start from the boss's centre and spread over the full
    // circle.
    const Vec3& p = position;
    addEffect(GameController::EFFECT_LAYER, new EffectSmoke(20, p.x, p.y, p.z, 50.0f, 500.0f, 0.0f, kTwoPi,
                                                            0.25, 0.5, 5.0f, 10.0f, 0xFFFF00FF));
    addEffect(GameController::EFFECT_LAYER,
              new EffectSparks(20, p.x, p.y, p.z, 300.0f, 500.0f, 0.0f, kTwoPi, 0xFFFF0080, 0.4, 5.0f));
    addEffect(GameController::EFFECT_LAYER, new EffectExplosion(10, p.x, p.y, p.z, 50.0f, 200.0f, 0.0f,
                                                                kTwoPi, 0.3, 0.6, 3.0f, 6.0f, 0xFFFF8080));
    playAt("explosionBoss", p, 0.0f, 0.0f);
    // There may be no current controller, and then the shake is left out.
    if (GameController* gc = GameController::current()) gc->shake(0.12, 2.5);
  });
}
