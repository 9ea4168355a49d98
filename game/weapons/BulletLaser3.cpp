/*
 * Its half-width of 8 reaches hitByBeam() through the inherited shoot().
 */
#include "game/weapons/BulletLaser3.h"

KIV_REGISTER_CLASS(BulletLaser3, BulletLaser, Hashed, &RuntimeClass::make<BulletLaser3>);

BulletLaser3::BulletLaser3() : BulletLaser(300, 2, 8.0f) {}
