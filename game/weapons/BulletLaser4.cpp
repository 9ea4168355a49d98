/*
 * Its look, 3, goes to EffectLaser through the inherited laserIndex.
 */
#include "game/weapons/BulletLaser4.h"

KIV_REGISTER_CLASS(BulletLaser4, BulletLaser, Hashed, &RuntimeClass::make<BulletLaser4>);

BulletLaser4::BulletLaser4() : BulletLaser(400, 3, 10.0f) {}
