/*
 * Gives the shared beam its own strip and sound for this wider shape.
 */
#include "game/weapons/BulletTaperZelm.h"

KIV_REGISTER_CLASS(BulletTaperZelm, BulletTaper, Hashed, &RuntimeClass::make<BulletTaperZelm>);

BulletTaperZelm::BulletTaperZelm() : BulletTaper("taperBeamZelm:0", "zelmBeamSound", 30.0f, 512.0f) {}
