/*
 * Drives the title logo from the TimedFade it derives from. Each tick copies the fade's colour to
 * the lines, gives the glows a pulsing alpha, and sets the second line's vertical scale from the
 * time spent in the current state. render draws each glow before its line, so that the line lies
 * on top.
 */
#include "game/weapons/Logo.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"

namespace {

Skin* logoSkin(int frame) {
  return kiv->pResourceManager->get<Skin>(Kiv::format("logo:%d", frame));
}

float easeOut(float t) {
  return 1.0f - (1.0f - t) * (1.0f - t);
}

}  // namespace

Logo::Logo(bool withSecondLine) : bSecondLine(withSecondLine ? 1 : 0) {
  title.setSkin(logoSkin(1));
  titleGlow.setSkin(logoSkin(0));
  secondLine.setSkin(logoSkin(3));
  secondLine.setPosition(0.0f, -130.0f, 0.0f);
  secondLineGlow.setSkin(logoSkin(2));
  secondLineGlow.setPosition(0.0f, -130.0f, 0.0f);
  updateXform();
}

void Logo::updateXform() {
  Renderable::updateXform();
  // The parts are not children, so the logo's world transform reaches them only through this
  // override.
  for (Renderable* part : {&title, &titleGlow, &secondLine, &secondLineGlow}) part->setPostXform(world);
}

void Logo::tick(double time, double dt) {
  TimedFade::tick(time, dt);
  auto s = static_cast<float>(timeInState);
  title.colour = colour;
  secondLine.colour = colour;
  // The factor swings between 0.5 and 1 once every pi seconds: with a fade alpha of 255 the glow
  // runs between 127 and 255.
  auto alpha = static_cast<uint32_t>(static_cast<float>(colour >> 24) *
                                     (0.75f + 0.25f * static_cast<float>(std::sin(2.0 * time))));
  uint32_t glow = (colour & 0x00FFFFFF) | alpha << 24;
  titleGlow.colour = glow;
  secondLineGlow.colour = glow;

  float height;
  if (s <= 4.0f) {
    height = easeOut(std::clamp(s - 2.0f, 0.0f, 1.0f));
  } else if (s <= 5.5f) {
    // The fold takes half a second: at 5.25 s l is 0.5 and the height 0.75. Before 5 s l is
    // negative and its square would shrink the line too early, hence the separate case below.
    float l = std::min((s - 5.0f) * 2.0f, 1.0f);
    height = s < 5.0f ? 1.0f : 1.0f - l * l;
  } else {
    // The other second line, once, in the first tick past 5.5 s.
    if (secondLine.skin == logoSkin(3)) {
      secondLine.setSkin(logoSkin(5));
      secondLineGlow.setSkin(logoSkin(4));
    }
    height = easeOut(std::clamp((s - 5.5f) * 2.0f, 0.0f, 1.0f));
  }
  secondLine.setScale(1.0f, height, 1.0f);
  secondLineGlow.setScale(1.0f, height, 1.0f);
}

void Logo::render() {
  if (delay > 0.0) return;
  titleGlow.render();
  title.render();
  if (bSecondLine == 0) return;
  secondLineGlow.render();
  secondLine.render();
}
