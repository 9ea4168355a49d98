/*
 * Shows the galaxy picture as a child and adds GalaxyGlint children around it from tick, each of
 * which runs its own animation and sets its own dead flag.
 */
#include "game/weapons/Galaxy.h"

#include "engine/core/DisplayField.h"
#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Renderable.h"
#include "engine/graphics/Skin.h"
#include "game/weapons/GalaxyGlint.h"
#include "platform/Sys.h"

namespace {

float draw() {
  return static_cast<float>(plat::sys::crtRand()) / 32768.0f;
}

}  // namespace

Galaxy::Galaxy() {
  auto* picture = new Renderable();
  picture->setSkin(kiv->pResourceManager->get<Skin>("galaxy:0"));
  addLast(picture);
}

void Galaxy::tick(double time, double dt) {
  KivBase::tick(time, dt);
  if (time <= nextGlintTime) return;
  // Zero marks a timer not yet set, so the first tick past time 0 only schedules.
  if (nextGlintTime != 0.0) {
    const DisplayField field = displayField();
    // The factor runs from -0.45 to 0.45, so a field 600 high gives y between -270 and 270.
    const float y = field.fovHeight * (1.8f * draw() - 0.9f) * 0.5f;
    const float x = field.fovWidth * (1.8f * draw() - 0.9f) * 0.5f;
    addLast(new GalaxyGlint(x, y, 0.0f));
  }
  nextGlintTime = time + 0.9 * draw() + 0.1;
}
