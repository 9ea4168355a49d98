// The base of everything that flies from a shooter to a hit sphere: an amount of damage with its
// damage kinds, and whether a hit ends it. Every machine creates the same bullets in the same
// order inside a body that runs everywhere and moves its own copy; only the server searches the
// controller's sphere lists, reports a hit by a call whose body runs everywhere, and removes the
// bullet.
#pragma once

#include <cstdint>

#include "game/core/GameObject.h"
#include "game/core/TargetAreaLink.h"
#include "game/enemies/TargetArea.h"

class GameStatistics;

class Bullet : public GameObject {
  KIV_DECLARE_CLASS()

 public:
  Bullet();

  // The first sphere of the list, in link order, that passes the test. Empty links, inactive
  // spheres and the spheres of dormant objects are skipped, and so are those of an object that
  // has died and waits for its deletion: a later shot flies on instead of vanishing on a corpse.
  template <class Test>
  static TargetArea* findFirstHit(KivBase& list, Test&& test);
  static bool isTarget(const TargetArea* area);
  // The statistics of the running wave, or null without a game.
  static GameStatistics* waveStatistics();

  // A shot of no player, inside a body that runs everywhere: made, registered, constructed by the
  // call given (which issues the class's construct call), post-replicated and put into the
  // enemy-shot layer. Null outside a game, where the shot is dropped at once.
  template <class B, class Construct>
  static B* fireAtShips(Construct&& construct);

  // A hit at the bullet's own position, as each machine's copy has it.
  void onCollide(TargetArea* area);
  // A hit at the point the server found.
  void onCollideAt(TargetArea* area, const Vec3& at);
  void local_onCollide(TargetArea* area);
  // The damage goes to the sphere's owner; the server removes a bullet that dies on a hit; a
  // player's bullet counts the hit. Kinds with a hit effect add it after this.
  virtual void local_onCollideAt(TargetArea* area, const Vec3& at);

  int32_t damageKinds = 0;
  int32_t damage = 1;
  bool bDiesOnHit = true;

  // The construct body of the ship's projectiles: the owner, the muzzle, the heading that also
  // turns the sprite, and one more shot fired.
  void local_construct(PlayerInfo* newOwner, const Vec3& at, float newHeading);

 protected:
  // A projectile: its sprite found by name, its damage and its kinds.
  Bullet(const char* sprite, int32_t newDamage, int32_t newKinds);
  // Moves the bullet that far along its heading; where it was.
  Vec3 advance(float distance);
  // A shot of constant speed: it moves, then on the server it searches the enemy spheres and is
  // removed once out of view, so that it still hits in the tick in which it leaves.
  void flySteadily(double time, double dt, float speed, float extraRadius);
  // The same for a shot of no player, against the ships.
  void flyAtShips(double time, double dt, float speed, float extraRadius);
  // On the server: the first enemy sphere the shot reached on its way from `from` this tick,
  // reported as a hit.
  void searchEnemies(const Vec3& from, float extraRadius);
  // The start and heading of a shot of no player: the heading also turns the sprite. No owner and
  // no statistics.
  void place(const Vec3& at, float newHeading);
  // On the server: the first ship or shield sphere that passed over the shot since its last update
  // or that the shot reached on its way from `from`, reported as a hit.
  void searchShips(const Vec3& from, float extraRadius);

 private:
  static void registerShot(Bullet* shot);
  // False when there is no game to fly in: the shot is gone.
  static bool releaseAtShips(Bullet* shot);
  void fly(double time, double dt, float speed, float extraRadius,
           void (Bullet::*search)(const Vec3& from, float extraRadius));
};

template <class Test>
TargetArea* Bullet::findFirstHit(KivBase& list, Test&& test) {
  for (KivBase* c = list.firstChild(); c != nullptr; c = c->nextSibling()) {
    TargetArea* area = static_cast<TargetAreaLink*>(c)->getArea();
    if (isTarget(area) && test(*area)) return area;
  }
  return nullptr;
}

template <class B, class Construct>
B* Bullet::fireAtShips(Construct&& construct) {
  auto* shot = new B();
  registerShot(shot);
  construct(shot);
  return releaseAtShips(shot) ? shot : nullptr;
}
