/*
 * A width of 1 leaves the sprite's thickness unscaled in local_construct().
 */
#include "game/weapons/BulletGatling3.h"

KIV_REGISTER_CLASS(BulletGatling3, BulletGatling, Hashed, &RuntimeClass::make<BulletGatling3>);

BulletGatling3::BulletGatling3() : BulletGatling(125, 1.0f) {}
