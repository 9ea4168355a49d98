/*
 * Gives the shared beam a red strip and sound, 8 units wide.
 */
#include "game/weapons/BulletTaperRed.h"

KIV_REGISTER_CLASS(BulletTaperRed, BulletTaper, Hashed, &RuntimeClass::make<BulletTaperRed>);

BulletTaperRed::BulletTaperRed() : BulletTaper("taperBeamRed:0", "redBeamSound", 8.0f, 256.0f) {}
