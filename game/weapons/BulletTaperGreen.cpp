/*
 * Gives the shared beam a green strip and sound, 8 units wide.
 */
#include "game/weapons/BulletTaperGreen.h"

KIV_REGISTER_CLASS(BulletTaperGreen, BulletTaper, Hashed, &RuntimeClass::make<BulletTaperGreen>);

BulletTaperGreen::BulletTaperGreen() : BulletTaper("taperBeamGreen:0", "greenBeamSound", 8.0f, 256.0f) {}
