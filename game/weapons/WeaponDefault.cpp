/*
 * Fires fixed, symmetrical volleys chosen by power level. local_fire hands the table and the two
 * bullet functions to Volley, then gives the ship its recoil and plays the shot sound. It keeps no
 * state between shots, so the same level gives the same pattern each time.
 */
#include "game/weapons/WeaponDefault.h"

#include "engine/core/RpcCall.h"
#include "game/weapons/BulletDefault2.h"
#include "game/weapons/Volley.h"

KIV_REGISTER_CLASS(WeaponDefault, Weapon, Hashed, &RuntimeClass::make<WeaponDefault>);

// Registered for the class numbering; shots and levels travel as the weapon's own calls.
KIV_RPC_CLASS(RPC_WeaponDefault_fire, 3, WeaponDefault, &Weapon::local_fire, AsVector2);
KIV_REGISTER_RPC(RPC_WeaponDefault_fire);

namespace {

// Kind 0 a BulletDefault, 1 a BulletDefault2.
constexpr VolleyShot centre(int8_t kind) {
  // Side and sweep stay zero in both helpers, so these shots do not shift from one volley to the
  // next.
  return {kind, false, 0, 0, 0, 0, 0, 0};
}
constexpr VolleyShot pair(int8_t kind, float x, float y, int8_t turn) {
  return {kind, true, x, 0, 0, y, turn, 0};
}

// Indexed by Volley::rowOf. Row 5 makes five bolts: the centre, a pair 10 out turned by 2 · π/64
// and a pair 20 out turned by 4 · π/64 = π/16.
constexpr VolleyRow kRows[Volley::ROWS] = {
    {1, {centre(0)}},
    {1, {pair(0, 7, 0, 0)}},
    {2, {centre(0), pair(0, 10, -5, 0)}},
    {2, {centre(0), pair(0, 10, -5, 2)}},
    {2, {centre(1), pair(0, 10, -5, 2)}},
    {3, {centre(0), pair(0, 10, -5, 2), pair(0, 20, -10, 4)}},
    {3, {centre(1), pair(0, 10, -5, 2), pair(0, 20, -10, 4)}},
    {3, {centre(0), pair(1, 10, -5, 2), pair(0, 20, -10, 4)}},
    {3, {centre(1), pair(1, 10, -5, 2), pair(0, 20, -10, 4)}},
    {3, {centre(0), pair(1, 10, -5, 2), pair(1, 20, -10, 4)}},
    {3, {centre(1), pair(1, 10, -5, 2), pair(1, 20, -10, 4)}},
    {4, {centre(1), pair(1, 10, -5, 2), pair(1, 20, -10, 4), pair(1, 20, -10, 6)}},
};

Bullet* makeShot(int kind) {
  return kind == 0 ? new BulletDefault() : new BulletDefault2();
}

void constructShot(Bullet* bullet, PlayerInfo* owner, const Volley::Vec3& at, float heading) {
  // The cast serves both kinds, so whatever makeShot returns must be a BulletDefault or derive
  // from it.
  static_cast<BulletDefault*>(bullet)->construct(owner, at, heading);
}

}  // namespace

WeaponDefault::WeaponDefault() : Weapon(0, 0.25, 0.125f) {}

void WeaponDefault::local_fire(const Vec3& position) {
  Volley::fire(*this, kRows, position, 0, 0, &makeShot, &constructShot);
  kick(-16.0f, 4.0f);
  // At level 5 of 10 the pitch is halfway between -0.25 and 0.25, so 0.
  Volley::sound("defaultWeaponSound", position, powerLevel, -0.25f, 0.25f, 10.0f);
}
