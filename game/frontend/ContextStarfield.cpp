/*
 * Moves the camera by speed times dt, so the drift does not depend on the frame rate: 0.05 s gives
 * 0.8 units.
 */
#include "game/frontend/ContextStarfield.h"

#include "game/weapons/Starfield.h"

ContextStarfield* ContextStarfield::running = nullptr;

ContextStarfield::ContextStarfield() {
  addLast(new Starfield(false));
}

void ContextStarfield::tickContents(double time, double dt) {
  Context::tickContents(time, dt);
  moveCamera({0.0f, 16.0f * static_cast<float>(dt), 0.0f});
}
