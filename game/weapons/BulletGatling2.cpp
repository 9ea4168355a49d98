/*
 * Supplies damage and width; the sprite comes from BulletGatling's constructor.
 */
#include "game/weapons/BulletGatling2.h"

KIV_REGISTER_CLASS(BulletGatling2, BulletGatling, Hashed, &RuntimeClass::make<BulletGatling2>);

BulletGatling2::BulletGatling2() : BulletGatling(75, 0.85f) {}
