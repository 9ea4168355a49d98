/*
 * Changes only sprite and damage; speed and hit radius are inherited.
 */
#include "game/weapons/BulletFork2.h"

KIV_REGISTER_CLASS(BulletFork2, BulletFork, Hashed, &RuntimeClass::make<BulletFork2>);

BulletFork2::BulletFork2() : BulletFork("bulletFork:1", 450) {}
