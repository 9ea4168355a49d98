#include "game/weapons/WeaponContinuous.h"

#include "engine/core/RpcCall.h"

KIV_REGISTER_CLASS(WeaponContinuous, Weapon, Hashed, &RuntimeClass::make<WeaponContinuous>);

KIV_RPC_CLASS(RPC_WeaponContinuous_onStartFire, 3, WeaponContinuous, &WeaponContinuous::local_onStartFire);
KIV_RPC_CLASS(RPC_WeaponContinuous_onStopFire, 3, WeaponContinuous, &WeaponContinuous::local_onStopFire);
KIV_REGISTER_RPC(RPC_WeaponContinuous_onStartFire);
KIV_REGISTER_RPC(RPC_WeaponContinuous_onStopFire);

WeaponContinuous::WeaponContinuous() = default;

WeaponContinuous::WeaponContinuous(int32_t weaponType, double hold, float shotCost)
    : Weapon(weaponType, hold, shotCost) {}

void WeaponContinuous::onStartFire() {
  RPC_WeaponContinuous_onStartFire(this).issue();
}

void WeaponContinuous::onStopFire() {
  RPC_WeaponContinuous_onStopFire(this).issue();
}
