/*
 * Steps a phase by twice the elapsed time and shows the matching frame, starting at a random point
 * so that several saucers need not move in step.
 */
#include "game/cutscenes/PropFlyingSaucer.h"

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Texture.h"
#include "game/cutscenes/PropAnimation.h"

PropFlyingSaucer::PropFlyingSaucer()
    : frames(kiv->pResourceManager->get<Texture>("flyingSaucer")), phase(propanim::random01()) {
  setSkin(propanim::frameAt(frames, phase));
}

PropFlyingSaucer::~PropFlyingSaucer() = default;

void PropFlyingSaucer::tick(double, double dt) {
  phase = propanim::advance(phase, 2.0 * dt);
  setSkin(propanim::frameAt(frames, phase));
}
