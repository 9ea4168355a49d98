/*
 * Moves shots, finds the sphere they reach and turns that into damage and statistics. A flight
 * function steps the shot, and on the server a search over one of the controller's sphere lists
 * reports the first hit through onCollide. That call's body passes the hit on to the version with
 * a point, where the damage is dealt. The shot is only marked dead there and is not deleted on the
 * spot.
 */
#include "game/weapons/Bullet.h"

#include "engine/core/RpcCall.h"
#include "engine/net/NetRole.h"
#include "game/core/GameController.h"
#include "game/core/GameStatistics.h"
#include "game/enemies/EnemySupport.h"

KIV_REGISTER_CLASS(Bullet, GameObject, Hashed, &RuntimeClass::make<Bullet>);

KIV_RPC_CLASS_CHECKED(RPC_Bullet_onCollide, 3, Bullet, &Bullet::local_onCollide, TargetArea*);
KIV_RPC_CLASS_CHECKED(RPC_Bullet_onCollideAt, 3, Bullet, &Bullet::local_onCollideAt, TargetArea*, AsVector2);
KIV_REGISTER_RPC(RPC_Bullet_onCollide);
KIV_REGISTER_RPC(RPC_Bullet_onCollideAt);

// A hit names the sphere it goes to.
bool RPC_Bullet_onCollide::isAcceptable(uint32_t) const {
  return std::get<0>(args) != nullptr;
}

bool RPC_Bullet_onCollideAt::isAcceptable(uint32_t) const {
  return std::get<0>(args) != nullptr;
}

Bullet::Bullet() = default;

Bullet::Bullet(const char* sprite, int32_t newDamage, int32_t newKinds)
    : damageKinds(newKinds), damage(newDamage) {
  setSkin(enemysupport::findSkin(sprite));
}

void Bullet::registerShot(Bullet* shot) {
  currentNetRole->registerObject(shot, 0);
}

// Hands a constructed shot over to the enemy-shot layer. After false the shot has been destroyed,
// so the caller must not touch the pointer again.
bool Bullet::releaseAtShips(Bullet* shot) {
  shot->callNetPostReplicate();
  GameController* gc = GameController::current();
  KivBase* layer = gc != nullptr ? gc->getLayer(GameController::ENEMY_SHOT_LAYER) : nullptr;
  if (layer != nullptr) {
    layer->add(shot);
    return true;
  }
  // Outside a game there is nowhere to fly.
  currentNetRole->destroyObject(shot);
  return false;
}

// A sphere without a parent object counts as a target as long as it is active; with a parent, the
// parent must be neither dormant nor dead.
bool Bullet::isTarget(const TargetArea* area) {
  if (area == nullptr || !area->bActive) return false;
  const GameObject* owner = area->getParent();
  return owner == nullptr || (!owner->bDormant && !owner->bDead);
}

GameStatistics* Bullet::waveStatistics() {
  GameController* gc = GameController::current();
  return gc != nullptr ? &gc->waveStats : nullptr;
}

void Bullet::onCollide(TargetArea* area) {
  RPC_Bullet_onCollide(this, area).issue();
}

void Bullet::onCollideAt(TargetArea* area, const Vec3& at) {
  RPC_Bullet_onCollideAt(this, area, AsVector2{at}).issue();
}

// The position is read in the body and not sent with the call, so each machine takes that of its
// own copy.
void Bullet::local_onCollide(TargetArea* area) {
  onCollideAt(area, position);
}

void Bullet::local_onCollideAt(TargetArea* area, const Vec3& at) {
  area->hit(this, damage, damageKinds, at);
  enemysupport::onServer([this] {
    if (bDiesOnHit) bDead = true;
  });
  // A shot of no player deals its damage above but leaves the wave's hit count alone, just as
  // place leaves its count of shots fired alone.
  if (findOwner() == nullptr) return;
  if (GameStatistics* wave = waveStatistics()) wave->shotsImpacted += 1;
}

void Bullet::local_construct(PlayerInfo* newOwner, const Vec3& at, float newHeading) {
  setOwner(newOwner);
  setHeading(newHeading);
  Vec3 turn{0.0f, 0.0f, newHeading};
  set(nullptr, &at, &turn, nullptr);
  if (GameStatistics* wave = waveStatistics()) wave->shotsFired += 1;
}

void Bullet::place(const Vec3& at, float newHeading) {
  setHeading(newHeading);
  Vec3 turn{0.0f, 0.0f, newHeading};
  set(nullptr, &at, &turn, nullptr);
}

// Returns the old position because the searches need both ends of the step. The heading must have
// been set before, since the step follows headingDir.
Bullet::Vec3 Bullet::advance(float distance) {
  Vec3 from = position;
  Vec3 to = position + headingDir * distance;
  setPosition(to.x, to.y, to.z);
  return from;
}

void Bullet::flySteadily(double time, double dt, float speed, float extraRadius) {
  fly(time, dt, speed, extraRadius, &Bullet::searchEnemies);
}

void Bullet::flyAtShips(double time, double dt, float speed, float extraRadius) {
  fly(time, dt, speed, extraRadius, &Bullet::searchShips);
}

// The shared flight of both kinds of shot; the member pointer chooses the sphere list to search.
// The visibility test must stay behind the search, or a shot could be removed before its last step
// was tested.
void Bullet::fly(double time, double dt, float speed, float extraRadius,
                 void (Bullet::*search)(const Vec3& from, float extraRadius)) {
  KivBase::tick(time, dt);
  Vec3 from = advance(static_cast<float>(dt) * speed);
  enemysupport::onServer([&] {
    (this->*search)(from, extraRadius);
    if (!isVisible()) bDead = true;
  });
}

void Bullet::searchEnemies(const Vec3& from, float extraRadius) {
  GameController* gc = GameController::current();
  if (gc == nullptr) return;
  // The whole step is tested, not just its end: at speed 600 a tick of 0.02 seconds moves the shot
  // 12 units, enough to jump over a small sphere.
  TargetArea* area = findFirstHit(gc->enemyAreaList, [&](const TargetArea& a) {
    return a.sweptContainsPoint(position, from, extraRadius);
  });
  // One search reports one sphere at most, the first in link order and not necessarily the nearest
  // along the step.
  if (area != nullptr) onCollide(area);
}

void Bullet::searchShips(const Vec3& from, float extraRadius) {
  GameController* gc = GameController::current();
  if (gc == nullptr) return;
  // The ship's own sweep catches a ship that crossed the shot; the shot's step, a shot that a long
  // frame carried across a ship.
  TargetArea* area = findFirstHit(gc->playerAreaList, [&](const TargetArea& a) {
    return a.sweptContainsPoint(position, extraRadius) || a.sweptContainsPoint(position, from, extraRadius);
  });
  if (area != nullptr) onCollide(area);
}
