/*
 * Looks up one texture and passes it with all other arguments, unchanged and in order, to the
 * emitter base. The resource manager must exist before one is built.
 */
#include "game/weapons/EffectSmoke.h"

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Texture.h"

EffectSmoke::EffectSmoke(int count, float x, float y, float z, float dMin, float dMax, float angle,
                         float spread, double rateMin, double rateMax, float sizeMin, float sizeMax,
                         uint32_t colour)
    : EffectEmitter(count, x, y, z, dMin, dMax, angle, spread, rateMin, rateMax, sizeMin, sizeMax, colour,
                    kiv->pResourceManager->get<Texture>("smoke")) {}
