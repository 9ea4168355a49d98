// The base of the beams that stay on the ship: children of their weapon, never flying off and
// never dying on a hit, each working when its weapon fires. A beam keeps its outlet as an offset
// in the ship's frame and follows the ship.
#pragma once

#include "game/weapons/Bullet.h"

class Weapon;

class BulletOutlet : public Bullet {
  KIV_DECLARE_CLASS()

 public:
  BulletOutlet();

  // A new beam made one with the weapon's others on every machine: registered, built by its
  // construct call, post-replicated and added to the weapon, so that it has the same id everywhere.
  template <class Construct>
  static void attach(Weapon& weapon, BulletOutlet* beam, Construct&& construct);

 protected:
  BulletOutlet(int32_t newDamage, int32_t newKinds);
  // The outlet in the field: the offset carried by the owner's ship's world matrix; the offset
  // itself while there is no ship.
  Vec3 outlet() const;
  // The outlet and the owner's ship's position from one look-up of the ship, for every frame.
  struct Place {
    Vec3 outlet;
    Vec3 ship;
  };
  Place place() const;
  // The owner's ship's position, or the outlet while there is none.
  Vec3 shipPosition() const;
  // Every sphere of the list that a player's shot may hit, in link order.
  template <class Visit>
  static void forEachTarget(KivBase& list, Visit&& visit);
};

#include "engine/net/NetRole.h"
#include "game/weapons/Weapon.h"

template <class Construct>
void BulletOutlet::attach(Weapon& weapon, BulletOutlet* beam, Construct&& construct) {
  currentNetRole->registerObject(beam, 0);
  construct(beam);
  beam->callNetPostReplicate();
  weapon.add(beam);
}

template <class Visit>
void BulletOutlet::forEachTarget(KivBase& list, Visit&& visit) {
  for (KivBase* c = list.firstChild(); c != nullptr; c = c->nextSibling()) {
    TargetArea* area = static_cast<TargetAreaLink*>(c)->getArea();
    if (isTarget(area)) visit(*area);
  }
}
