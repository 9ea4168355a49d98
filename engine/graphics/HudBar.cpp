/*
 * Draws a bar in two layers: its own optional frame skin, then a second Renderable whose quad is
 * recut when the value changes. The fill gets the bar's world matrix in updateXform and its colour
 * in render, so it follows the bar.
 */
#include "engine/graphics/HudBar.h"

#include <algorithm>

#include "engine/graphics/Quad.h"
#include "engine/graphics/Texture.h"

HudBar::HudBar(Texture* t, int32_t frameSkin, int32_t fillSkin) : texture(t), fillSkinIndex(fillSkin) {
  if (frameSkin >= 0) setSkin(texture->getSkin(frameSkin));
  auto* quad = new Quad();
  quad->setTexture(texture);
  const auto* source = static_cast<const Quad*>(texture->getSkin(fillSkin));
  quad->setUV(source->u0, source->v0, source->u1, source->v1);
  quad->setSizeFromUV();
  quad->setAnchor(4);
  fill.bOwnsSkin = true;
  fill.setSkin(quad);
  // Has to precede cutFill, while the quad still has its full width: a fill 200 wide is put at x
  // -100 and stays there however short it is cut.
  fill.setPosition(-quad->width / 2, 0, 0);
  cutFill();
}

HudBar::~HudBar() = default;

void HudBar::updateXform() {
  Renderable::updateXform();
  fill.setPostXform(world);
}

void HudBar::setValue(float v) {
  // The fill's vertices go to the device only when the bar changes: most frames it does not.
  if (v == value) return;
  value = v;
  cutFill();
}

void HudBar::cutFill() {
  const auto* source = static_cast<const Quad*>(texture->getSkin(fillSkinIndex));
  auto* quad = static_cast<Quad*>(fill.skin);
  float shown = std::clamp(value, 0.0f, 1.0f);
  // A value of 0.25 over u from 0.5 to 0.9 ends the cut at 0.6.
  quad->setUV(source->u0, source->v0, source->u0 + shown * (source->u1 - source->u0), source->v1);
  quad->setSizeFromUV();
  quad->setAnchor(4);
  fill.updateXform();
}

void HudBar::render() {
  if (bNoRender) return;
  Renderable::render();
  fill.colour = colour;
  fill.render();
}
