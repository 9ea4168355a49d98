/*
 * Flies a projectile at the origin with growing speed and deals the blast that the mine also uses.
 * local_construct aims it once, and tick then speeds it up and moves it through fly on each
 * machine. Only the server acts on the arrival: it issues explode and marks the missile dead.
 * Machines that draw also animate the sprite and feed the exhaust from the missile's current
 * place, speed and heading.
 */
#include "game/weapons/SuperMissile.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/RpcCall.h"
#include "engine/graphics/Texture.h"
#include "game/core/GameController.h"
#include "game/core/GameStatistics.h"
#include "game/core/PlayerInfo.h"
#include "game/enemies/EnemySupport.h"
#include "game/weapons/EffectExplosion.h"
#include "game/weapons/EffectShockwave.h"

KIV_REGISTER_CLASS(SuperMissile, GameObject, Hashed, &RuntimeClass::make<SuperMissile>);

KIV_RPC_CLASS(RPC_SuperMissile_construct, 3, SuperMissile, &SuperMissile::local_construct, PlayerInfo*,
              AsVector2);
KIV_RPC_CLASS(RPC_SuperMissile_explode, 3, SuperMissile, &SuperMissile::local_explode);
KIV_REGISTER_RPC(RPC_SuperMissile_construct);
KIV_REGISTER_RPC(RPC_SuperMissile_explode);

using namespace enemysupport;

SuperMissile::SuperMissile() {
  sprite = findTexture("superMissile");
  setSkin(sprite->getSkin(0));
  exhaust.width = 16.0f;
}

void SuperMissile::construct(PlayerInfo* newOwner, const Vec3& at) {
  RPC_SuperMissile_construct(this, newOwner, AsVector2{at}).issue();
}

void SuperMissile::explode() {
  RPC_SuperMissile_explode(this).issue();
}

void SuperMissile::local_construct(PlayerInfo* newOwner, const Vec3& at) {
  setOwner(newOwner);
  // The heading points from the start to the origin: from (0, -200) it is atan2(200, 0) = π/2,
  // straight up.
  float h = std::atan2(-at.y, -at.x);
  setHeading(h);
  Vec3 turn{0.0f, 0.0f, h};
  set(nullptr, &at, &turn, nullptr);
  // The first puffs already stream back from where the missile starts.
  exhaust.origin = at;
  // The puffs leave opposite to the flight, hence the half turn.
  exhaust.angle = h + kPi;
  exhaust.speed = speed;
  exhaust.respawnAll();
  if (GameController* gc = GameController::current()) gc->waveStats.missilesUsed += 1;
}

bool SuperMissile::fly(float distance) {
  // The way to the origin projected on the heading. At (0, -100) heading up it is 100, so a step
  // of 120 is cut to 100 and reported as arrived. Past the nearest point it is negative, and the
  // max with 0 keeps the missile from moving backwards.
  float toNearest = -(position.x * headingDir.x + position.y * headingDir.y);
  bool arrives = toNearest <= distance;
  if (arrives) distance = std::max(toNearest, 0.0f);
  Vec3 to = position + headingDir * distance;
  setPosition(to.x, to.y, to.z);
  return arrives;
}

void SuperMissile::tick(double time, double dt) {
  // The speed grows before the move: from 25, a first tick of 0.1 s gives 40 and a step of 4
  // units.
  speed += acceleration * static_cast<float>(dt);
  bool arrived = fly(speed * static_cast<float>(dt));
  onServer([&] {
    float d2 = position.x * position.x + position.y * position.y + position.z * position.z;
    // The arrival counts as well as the radius, because z is part of the distance and could keep
    // it above 64 even at the nearest point.
    if (d2 < BLAST_RADIUS * BLAST_RADIUS || arrived) {
      explode();
      bDead = true;
    }
  });
  onClients([&] {
    animPhase += 3.0f * static_cast<float>(dt);
    // Wraps the phase into [0, 1), which keeps the skin index below within range; the cycle runs
    // three times a second.
    animPhase -= std::floor(animPhase);
    int32_t n = sprite->getSkinCount();
    setSkin(sprite->getSkin(static_cast<int32_t>(animPhase * static_cast<float>(n - 1))));
    exhaust.origin = transformCoord(Vec3{-13.0f, 0.0f, 0.0f}, world);
    exhaust.speed = speed;
    exhaust.angle = heading + kPi;
    exhaust.tick(time, dt);
  });
  KivBase::tick(time, dt);
}

void SuperMissile::render() {
  onClients([this] { exhaust.render(); });
  GameObject::render();
}

void SuperMissile::serialize(Packet& packet) {
  GameObject::serialize(packet);
  // The speed changes in flight, so a copy read from a packet must not start again from 25.
  packet.doFloat(speed);
}

void SuperMissile::local_explode() {
  blast(this, 0xFFFF8000, true);
}

void SuperMissile::blast(GameObject* source, uint32_t ringColour, bool fireball) {
  // One copy of the position serves the damage and all the effects.
  const Vec3 at = source->position;
  if (GameController* gc = GameController::current()) gc->damageAllEnemies(source, BLAST_DAMAGE, 0, at);
  clearEnemyShots();
  onClients([&] {
    if (detail() >= 1)
      addEffect(GameController::EFFECT_LAYER,
                new EffectShockwave(at.x, at.y, at.z, ringColour, 800.0f, 0.25, 1.25));
    if (fireball)
      addEffect(GameController::EFFECT_LAYER,
                new EffectExplosion(detail() > 0 ? 40 : 10, at.x, at.y, at.z, 50.0f, 500.0f, 0.0f, kTwoPi,
                                    1.0, 1.5, 4.0f, 10.0f, 0xFFFFFFFF));
    if (GameController* gc = GameController::current()) gc->shake(0.15, 0.75);
    playAt("explosionMissile", at, 0.0f, 0.25f);
  });
}
