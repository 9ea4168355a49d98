/*
 * Fires a volley of orbs chosen from a table by power level. local_fire gives kRows to
 * Volley::fire with makeShot, which picks the bullet class for a kind, and constructShot, which
 * launches it; recoil and sound follow. The class adds no state of its own, and side and sweep are
 * passed as 0.
 */
#include "game/weapons/WeaponNeutron.h"

#include "engine/core/RpcCall.h"
#include "game/weapons/BulletNeutron2.h"
#include "game/weapons/BulletNeutron3.h"
#include "game/weapons/Volley.h"

KIV_REGISTER_CLASS(WeaponNeutron, Weapon, Hashed, &RuntimeClass::make<WeaponNeutron>);

// Registered for the class numbering; shots and levels travel as the weapon's own calls.
KIV_RPC_CLASS(RPC_WeaponNeutron_fire, 3, WeaponNeutron, &Weapon::local_fire, AsVector2);
KIV_REGISTER_RPC(RPC_WeaponNeutron_fire);

namespace {

// Kind 0 a BulletNeutron, 1 a BulletNeutron2, 2 a BulletNeutron3; every orb heads straight up.
constexpr VolleyShot centre(int8_t kind, float y) {
  return {kind, false, 0, 0, 0, y, 0, 0};
}
constexpr VolleyShot pair(int8_t kind, float x, float y) {
  return {kind, true, x, 0, 0, y, 0, 0};
}

// A step may weaken one orb while it strengthens others: the eighth row takes the centre back from
// kind 2 to kind 1 as the pair rises from 1 to 2. Rows with three entries move the centre to y 5.
constexpr VolleyRow kRows[Volley::ROWS] = {
    {1, {centre(0, 0)}},
    {1, {centre(1, 0)}},
    {1, {pair(0, 10, -5)}},
    {2, {centre(1, 0), pair(0, 14, -5)}},
    {2, {centre(0, 0), pair(1, 14, -5)}},
    {2, {centre(1, 0), pair(1, 14, -5)}},
    {2, {centre(2, 0), pair(1, 14, -5)}},
    {2, {centre(1, 0), pair(2, 14, -5)}},
    {3, {centre(2, 5), pair(1, 14, -5), pair(0, 24, -10)}},
    {3, {centre(2, 5), pair(1, 14, -5), pair(1, 24, -10)}},
    {3, {centre(2, 5), pair(2, 14, -5), pair(1, 24, -10)}},
    {3, {centre(2, 5), pair(2, 14, -5), pair(2, 26, -10)}},
};

Bullet* makeShot(int kind) {
  if (kind == 0) return new BulletNeutron();
  return kind == 1 ? static_cast<Bullet*>(new BulletNeutron2()) : new BulletNeutron3();
}

// Relies on kinds 1 and 2 being BulletNeutron classes too, as the cast is not checked.
void constructShot(Bullet* bullet, PlayerInfo* owner, const Volley::Vec3& at, float heading) {
  static_cast<BulletNeutron*>(bullet)->construct(owner, at, heading);
}

}  // namespace

WeaponNeutron::WeaponNeutron() : Weapon(1, 0.35, 0.15f) {}

void WeaponNeutron::local_fire(const Vec3& position) {
  Volley::fire(*this, kRows, position, 0, 0, &makeShot, &constructShot);
  kick(-16.0f, 4.0f);
  Volley::sound("greenWeaponSound", position, powerLevel, -0.25f, 0.25f, 10.0f);
}
