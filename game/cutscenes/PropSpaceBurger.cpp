/*
 * Two child sprites share this object's transform and take turns being visible; render() draws
 * just those two.
 */
#include "game/cutscenes/PropSpaceBurger.h"

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"

PropSpaceBurger::PropSpaceBurger() {
  bun.setSkin(kiv->pResourceManager->get<Skin>("spaceBurger:0"));
  bunAlt.setSkin(kiv->pResourceManager->get<Skin>("spaceBurger:1"));
  bun.bNoRender = true;
  updateXform();
}

PropSpaceBurger::~PropSpaceBurger() = default;

void PropSpaceBurger::tick(double time, double) {
  // Swaps every two seconds: time 3 gives 1, which is odd and shows bun.
  const bool even = static_cast<long long>(time / 2.0) % 2 == 0;
  bun.bNoRender = even;
  bunAlt.bNoRender = !even;
}

void PropSpaceBurger::updateXform() {
  Renderable::updateXform();
  // Comes after the base call, which brings world up to date.
  bun.setPostXform(world);
  bunAlt.setPostXform(world);
}

void PropSpaceBurger::render() {
  bun.render();
  bunAlt.render();
}
