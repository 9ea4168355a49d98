/*
 * Fires volleys whose spread opens and closes from shot to shot. The shot counter gives the sweep,
 * the sweep scales the turn of each pair, and the counter moves on after the volley. The counter
 * is therefore shared state: machines that differ in it would send the same volley in different
 * directions, which is why it is serialized.
 */
#include "game/weapons/WeaponFork.h"

#include "engine/core/RpcCall.h"
#include "game/weapons/BulletFork2.h"
#include "game/weapons/Volley.h"

KIV_REGISTER_CLASS(WeaponFork, Weapon, Hashed, &RuntimeClass::make<WeaponFork>);

// Registered for the class numbering; shots and levels travel as the weapon's own calls.
KIV_RPC_CLASS(RPC_WeaponFork_fire, 3, WeaponFork, &Weapon::local_fire, AsVector2);
KIV_REGISTER_RPC(RPC_WeaponFork_fire);

namespace {

// Kind 0 a BulletFork, 1 a BulletFork2. The pairs lean out by turn·(s + 1)·u.
constexpr VolleyShot centre(int8_t kind) {
  return {kind, false, 0, 0, 0, 0, 0, 0};
}
constexpr VolleyShot pair(int8_t kind, float x, float y, int8_t turn) {
  // The turn is given twice, as base and as sweep part: turn 2 leans the pair out by 0, 2, 4 and 2
  // steps of π/64 over four volleys.
  return {kind, true, x, 0, 0, y, turn, turn};
}

// The single shot of row 0 has no base turn, only a sweep part of 1, so it swings one step to
// either side. The outermost pair of row 11 opens to 12 · π/64 = 3π/16 at sweep +1.
constexpr VolleyRow kRows[Volley::ROWS] = {
    {1, {{0, false, 0, 0, 0, 0, 0, 1}}},
    {1, {pair(0, 7, 0, 1)}},
    {2, {centre(0), pair(0, 10, -5, 1)}},
    {2, {centre(0), pair(0, 10, -5, 2)}},
    {2, {centre(1), pair(0, 10, -5, 2)}},
    {3, {centre(0), pair(0, 10, -5, 2), pair(0, 20, -10, 4)}},
    {3, {centre(1), pair(0, 10, -5, 2), pair(0, 20, -10, 4)}},
    {3, {centre(0), pair(1, 10, -5, 2), pair(0, 20, -10, 4)}},
    {3, {centre(1), pair(1, 10, -5, 2), pair(0, 20, -10, 4)}},
    {3, {centre(0), pair(1, 10, -5, 2), pair(1, 20, -10, 4)}},
    {3, {centre(1), pair(1, 10, -5, 2), pair(1, 20, -10, 4)}},
    {4, {centre(1), pair(1, 10, -5, 2), pair(1, 20, -10, 4), pair(0, 30, -15, 6)}},
};

Bullet* makeShot(int kind) {
  return kind == 0 ? new BulletFork() : new BulletFork2();
}

void constructShot(Bullet* bullet, PlayerInfo* owner, const Volley::Vec3& at, float heading) {
  static_cast<BulletFork*>(bullet)->construct(owner, at, heading);
}

}  // namespace

WeaponFork::WeaponFork() : Weapon(6, 0.3, 0.125f) {}

void WeaponFork::serialize(Packet& packet) {
  Weapon::serialize(packet);
  packet.doInt(shotCounter);
}

void WeaponFork::local_fire(const Vec3& position) {
  // The sweep is taken once, before the counter moves, so all shots of a volley share it.
  Volley::fire(*this, kRows, position, 0, Volley::sweepOf(shotCounter), &makeShot, &constructShot);
  kick(-16.0f, 4.0f);
  // Advances even when Volley::fire made no bullets.
  shotCounter = Volley::nextCount(shotCounter);
  Volley::sound("forkWeaponSound", position, powerLevel, -0.25f, 0.25f, 10.0f);
}
