/*
 * Runs weapons whose shots come from beams kept as children instead of new bullets. When firing
 * starts or stops, a call switches the beams on or off, and shoot then works through the same
 * beams at each shot. On a fresh press the base class calls onStartFire before shoot, so the start
 * call is issued ahead of the first hit. rebuildBeams replaces the set when the level changes.
 */
#include "game/weapons/WeaponContinuous.h"

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "game/weapons/BulletContinuous.h"
#include "game/weapons/Volley.h"

KIV_REGISTER_CLASS(WeaponContinuous, Weapon, Hashed, &RuntimeClass::make<WeaponContinuous>);

KIV_RPC_CLASS(RPC_WeaponContinuous_onStartFire, 3, WeaponContinuous, &WeaponContinuous::local_onStartFire);
KIV_RPC_CLASS(RPC_WeaponContinuous_onStopFire, 3, WeaponContinuous, &WeaponContinuous::local_onStopFire);
KIV_REGISTER_RPC(RPC_WeaponContinuous_onStartFire);
KIV_REGISTER_RPC(RPC_WeaponContinuous_onStopFire);

namespace {

template <class F>
void forEachBeam(KivBase& weapon, F&& f) {
  // Children of other classes are skipped. The next sibling is read after f has run, so f must not
  // remove the beam it is given.
  for (KivBase* c = weapon.firstChild(); c != nullptr; c = c->nextSibling())
    if (auto* beam = dynamic_cast<BulletContinuous*>(c)) f(*beam);
}

}  // namespace

WeaponContinuous::WeaponContinuous() = default;

WeaponContinuous::WeaponContinuous(int32_t weaponType, double hold, float shotCost)
    : Weapon(weaponType, hold, shotCost) {}

void WeaponContinuous::shoot() {
  forEachBeam(*this, [](BulletContinuous& beam) { beam.shoot(); });
  kick(-8.0f, 4.0f);
}

void WeaponContinuous::onStartFire() {
  RPC_WeaponContinuous_onStartFire(this).issue();
}

void WeaponContinuous::onStopFire() {
  RPC_WeaponContinuous_onStopFire(this).issue();
}

void WeaponContinuous::local_onStartFire() {
  forEachBeam(*this, [](BulletContinuous& beam) { beam.setFiring(true); });
}

void WeaponContinuous::local_onStopFire() {
  forEachBeam(*this, [](BulletContinuous& beam) { beam.setFiring(false); });
}

void WeaponContinuous::rebuildBeams(int32_t level, const BeamRow* rows, MakeBeam make, float turnStep,
                                    float spread) {
  // Named with its class, so that an override which calls rebuildBeams is not entered again.
  Weapon::local_setPowerLevel(level);
  // The old beams go before the row is looked up, so a level below 0 leaves the weapon with none.
  clear();
  int r = Volley::rowOf(level);
  if (r < 0) return;
  PlayerInfo* owner = findOwner();
  auto attach = [&](const Beam& b, float x, float beamDirection) {
    BulletOutlet::attach(*this, make(), [&](BulletOutlet* beam) {
      static_cast<BulletContinuous*>(beam)->construct(owner, x, b.y, 0.0f, beamDirection, spread, b.damage,
                                                      b.strength);
    });
  };
  const BeamRow& row = rows[r];
  for (int i = 0; i < row.count; ++i) {
    const Beam& b = row.beams[i];
    // With turn 2 and a step of 0.05 the beam leans 0.1 rad from straight up: to the right for the
    // beam itself, to the left for its mirror.
    float turn = static_cast<float>(b.turn) * turnStep;
    attach(b, b.x, kPi / 2.0f - turn);
    if (b.pair) attach(b, -b.x, kPi / 2.0f + turn);
  }
}
