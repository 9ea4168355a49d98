/*
 * Builds the ray volley for each shot and steps the counter that varies it. The table kRows holds
 * one row per power step, put together from small constexpr builders; local_fire hands it to
 * Volley::fire with makeShot and constructShot, which turn a kind number into a bullet and launch
 * it. The shot counter is the only state this class adds, so serialize carries it after the base
 * part.
 */
#include "game/weapons/WeaponGatling.h"

#include "engine/core/RpcCall.h"
#include "game/enemies/EnemySupport.h"
#include "game/weapons/BulletGatling2.h"
#include "game/weapons/BulletGatling3.h"
#include "game/weapons/EffectFlare.h"
#include "game/weapons/Volley.h"

KIV_REGISTER_CLASS(WeaponGatling, Weapon, Hashed, &RuntimeClass::make<WeaponGatling>);

// Registered for the class numbering; shots and levels travel as the weapon's own calls.
KIV_RPC_CLASS(RPC_WeaponGatling_fire, 3, WeaponGatling, &Weapon::local_fire, AsVector2);
KIV_REGISTER_RPC(RPC_WeaponGatling_fire);

namespace {

// Kind 0 a BulletGatling, 1 a BulletGatling2, 2 a BulletGatling3; every ray heads straight up and
// every pair comes left ray first. The inner pair stands at ±(10 + 2p), the outer at ±(18 + 2p).
constexpr VolleyShot ray(int8_t kind, float x, float side, float sweep, float y) {
  return {kind, false, x, side, sweep, y, 0, 0};
}
constexpr VolleyShot innerLeft(int8_t kind) {
  return ray(kind, -10, -2, 0, 10);
}
constexpr VolleyShot innerRight(int8_t kind) {
  return ray(kind, 10, 2, 0, 10);
}
constexpr VolleyShot outerLeft(int8_t kind) {
  return ray(kind, -18, -2, 0, -15);
}
constexpr VolleyShot outerRight(int8_t kind) {
  return ray(kind, 18, 2, 0, -15);
}
constexpr VolleyShot middle(int8_t kind) {
  return ray(kind, 0, 0, 2, 10);
}

// From the fourth row on the rays gain strength from the inside out, left before right: the fifth
// row raises the inner left ray to kind 1, and the eighth has all four there. The eleventh row
// lifts both outer rays to kind 2 at once, and the last adds a middle ray.
constexpr VolleyRow kRows[Volley::ROWS] = {
    {1, {ray(0, 0, 10, 0, 10)}},
    {2, {innerLeft(0), innerRight(0)}},
    {3, {middle(0), innerLeft(0), innerRight(0)}},
    {4, {innerLeft(0), innerRight(0), outerLeft(0), outerRight(0)}},
    {4, {innerLeft(1), innerRight(0), outerLeft(0), outerRight(0)}},
    {4, {innerLeft(1), innerRight(1), outerLeft(0), outerRight(0)}},
    {4, {innerLeft(1), innerRight(1), outerLeft(1), outerRight(0)}},
    {4, {innerLeft(1), innerRight(1), outerLeft(1), outerRight(1)}},
    {4, {innerLeft(2), innerRight(1), outerLeft(1), outerRight(1)}},
    {4, {innerLeft(2), innerRight(2), outerLeft(1), outerRight(1)}},
    {4, {innerLeft(2), innerRight(2), outerLeft(2), outerRight(2)}},
    {5, {innerLeft(2), innerRight(2), outerLeft(2), outerRight(2), middle(2)}},
};

Bullet* makeShot(int kind) {
  if (kind == 0) return new BulletGatling();
  return kind == 1 ? static_cast<Bullet*>(new BulletGatling2()) : new BulletGatling3();
}

// The cast is unchecked: it holds only for bullets that makeShot returned.
void constructShot(Bullet* bullet, PlayerInfo* owner, const Volley::Vec3& at, float heading) {
  static_cast<BulletFast*>(bullet)->construct(owner, at, heading, WeaponGatling::RAY_SPEED);
}

}  // namespace

WeaponGatling::WeaponGatling() : Weapon(3, 0.095, 0.05f) {}

void WeaponGatling::serialize(Packet& packet) {
  Weapon::serialize(packet);
  packet.doInt(shotCounter);
}

void WeaponGatling::local_fire(const Vec3& position) {
  Volley::fire(*this, kRows, position, Volley::sideOf(shotCounter), Volley::sweepOf(shotCounter), &makeShot,
               &constructShot);
  kick(-8.0f, 4.0f);
  // Side and sweep are read from the counter before it is stepped; stepping first would shift the
  // pattern by one shot.
  shotCounter = Volley::nextCount(shotCounter);
  Volley::sound("gatlingSound", position, powerLevel, 0.0f, 0.5f, 5.0f);
  enemysupport::onClients([&] {
    enemysupport::addEffect(GameController::WEAPON_EFFECT_LAYER,
                            new EffectFlare(position.x, position.y, position.z, 0xFF0080FF, 2.0f, 12.0, 0));
  });
}
