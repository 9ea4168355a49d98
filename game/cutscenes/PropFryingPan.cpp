/*
 * One phase per second is folded into a swing before choosing the frame, so phases 0.25 and 0.75
 * both show the middle of the sequence.
 */
#include "game/cutscenes/PropFryingPan.h"

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Texture.h"
#include "game/cutscenes/PropAnimation.h"

PropFryingPan::PropFryingPan()
    : frames(kiv->pResourceManager->get<Texture>("fryingPan")), phase(propanim::random01()) {
  setSkin(propanim::frameAt(frames, propanim::forthAndBack(phase)));
}

PropFryingPan::~PropFryingPan() = default;

void PropFryingPan::tick(double, double dt) {
  phase = propanim::advance(phase, dt);
  setSkin(propanim::frameAt(frames, propanim::forthAndBack(phase)));
}
