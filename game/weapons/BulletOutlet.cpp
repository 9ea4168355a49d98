/*
 * Turns a beam's stored offset into a place in the field by looking up the owner's ship at each
 * call. Nothing is cached, so the result follows the ship as it moves and turns.
 */
#include "game/weapons/BulletOutlet.h"

#include "game/core/PlayerInfo.h"
#include "game/core/PlayerObject.h"

KIV_REGISTER_CLASS(BulletOutlet, Bullet, Hashed, &RuntimeClass::make<BulletOutlet>);

BulletOutlet::BulletOutlet() : BulletOutlet(1, 0) {}

BulletOutlet::BulletOutlet(int32_t newDamage, int32_t newKinds) {
  damage = newDamage;
  damageKinds = newKinds;
  bDiesOnHit = false;
}

namespace {

// Null when there is no owner, no ship, or a ship that is not a Renderable; place() then falls
// back to the bare offset.
const Renderable* shipOf(const BulletOutlet& beam) {
  PlayerInfo* player = beam.findOwner();
  return player != nullptr ? dynamic_cast<const Renderable*>(player->ship.get()) : nullptr;
}

}  // namespace

BulletOutlet::Place BulletOutlet::place() const {
  const Renderable* ship = shipOf(*this);
  if (ship == nullptr) return {position, position};
  // For an unturned, unscaled ship at (300, 400), an offset of (10, 0) gives an outlet at (310,
  // 400).
  return {plat::math::transformCoord(position, ship->world), ship->position};
}

BulletOutlet::Vec3 BulletOutlet::outlet() const {
  return place().outlet;
}

BulletOutlet::Vec3 BulletOutlet::shipPosition() const {
  return place().ship;
}
