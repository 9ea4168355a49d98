#include "game/weapons/WeaponLaser.h"

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "game/weapons/BulletLaser2.h"
#include "game/weapons/BulletLaser3.h"
#include "game/weapons/BulletLaser4.h"
#include "game/weapons/Volley.h"

KIV_REGISTER_CLASS(WeaponLaser, Weapon, Hashed, &RuntimeClass::make<WeaponLaser>);

// Registered for the class numbering; shots and levels travel as the weapon's own calls.
KIV_RPC_CLASS(RPC_WeaponLaser_fire, 3, WeaponLaser, &Weapon::local_fire, AsVector2);
KIV_RPC_CLASS(RPC_WeaponLaser_setPowerLevel, 3, WeaponLaser, &Weapon::local_setPowerLevel, int32_t);
KIV_REGISTER_RPC(RPC_WeaponLaser_fire);
KIV_REGISTER_RPC(RPC_WeaponLaser_setPowerLevel);

namespace {

// An outlet of one of the four laser classes (0 to 3) at (x, y) in the ship's frame heading
// π/2 − turn·π/128; a pair is that one, then its mirror at (−x, y) heading π/2 + turn·π/128.
struct Outlet {
  int8_t kind;
  bool pair;
  float x, y;
  int8_t turn;
};
struct OutletRow {
  int count;
  Outlet outlets[3];
};

constexpr Outlet centre(int8_t kind) {
  return {kind, false, 0.0f, 12.0f, 0};
}
constexpr Outlet nearPair(int8_t kind) {
  return {kind, true, 10.0f, 5.0f, 1};
}
constexpr Outlet farPair(int8_t kind) {
  return {kind, true, 20.0f, -10.0f, 2};
}

// The centre beam widens first, then a near pair joins and widens, then a far pair.
constexpr OutletRow kRows[Volley::ROWS] = {
    {1, {centre(0)}},
    {1, {centre(1)}},
    {1, {centre(2)}},
    {1, {centre(3)}},
    {2, {nearPair(0), centre(3)}},
    {2, {nearPair(1), centre(3)}},
    {2, {nearPair(2), centre(3)}},
    {2, {nearPair(3), centre(3)}},
    {3, {farPair(0), nearPair(3), centre(3)}},
    {3, {farPair(1), nearPair(3), centre(3)}},
    {3, {farPair(2), nearPair(3), centre(3)}},
    {3, {farPair(3), nearPair(3), centre(3)}},
};

BulletLaser* makeOutlet(int kind) {
  switch (kind) {
    case 1:
      return new BulletLaser2();
    case 2:
      return new BulletLaser3();
    case 3:
      return new BulletLaser4();
    default:
      return new BulletLaser();
  }
}

}  // namespace

WeaponLaser::WeaponLaser() : Weapon(2, 0.35, 0.175f) {}

void WeaponLaser::shoot() {
  Weapon::shoot();
  for (KivBase* c = firstChild(); c != nullptr; c = c->nextSibling())
    if (auto* beam = dynamic_cast<BulletLaser*>(c)) beam->shoot();
  kick(-8.0f, 4.0f);
}

void WeaponLaser::local_fire(const Vec3& position) {
  Volley::sound("laserWeaponSound", position, powerLevel, -0.25f, 0.25f, 10.0f);
}

void WeaponLaser::local_setPowerLevel(int32_t level) {
  Weapon::local_setPowerLevel(level);
  clear();
  int r = Volley::rowOf(level);
  if (r < 0) return;
  PlayerInfo* owner = findOwner();
  const float u = kPi / 128.0f;
  auto attach = [&](int kind, float x, float y, float heading) {
    BulletOutlet::attach(*this, makeOutlet(kind), [&](BulletOutlet* beam) {
      static_cast<BulletLaser*>(beam)->construct(owner, x, y, 0.0f, heading);
    });
  };
  const OutletRow& row = kRows[r];
  for (int i = 0; i < row.count; ++i) {
    const Outlet& o = row.outlets[i];
    float turn = static_cast<float>(o.turn) * u;
    attach(o.kind, o.x, o.y, kPi / 2.0f - turn);
    if (o.pair) attach(o.kind, -o.x, o.y, kPi / 2.0f + turn);
  }
}
