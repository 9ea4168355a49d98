/*
 * Only constructor values differ; the inherited shoot() casts the beam.
 */
#include "game/weapons/BulletLaser2.h"

KIV_REGISTER_CLASS(BulletLaser2, BulletLaser, Hashed, &RuntimeClass::make<BulletLaser2>);

BulletLaser2::BulletLaser2() : BulletLaser(200, 1, 6.0f) {}
