/*
 * Passes its own sprite, damage and radius to BulletDefault, whose flight it shares.
 */
#include "game/weapons/BulletDefault2.h"

KIV_REGISTER_CLASS(BulletDefault2, BulletDefault, Hashed, &RuntimeClass::make<BulletDefault2>);

BulletDefault2::BulletDefault2() : BulletDefault("bulletDefault:1", 200, 10.0f) {}
