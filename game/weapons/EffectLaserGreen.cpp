/*
 * Hands the shared laser constructor another texture and flare; motion and fading are inherited.
 */
#include "game/weapons/EffectLaserGreen.h"

EffectLaserGreen::EffectLaserGreen(float x, float y, float z, float length, float angle, int level)
    : EffectLaser(x, y, z, length, angle, level, "laserGreen", "flareSmall:0") {}
