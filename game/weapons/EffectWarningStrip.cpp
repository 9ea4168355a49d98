/*
 * Sets up a textured annulus and a timed caption from the same constants, then fades and turns the
 * ring by its own elapsed time. The caption is a child that the base tick and base render handle,
 * so the ring's alpha doesn't touch it.
 */
#include "game/weapons/EffectWarningStrip.h"

#include <algorithm>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/SavedOptions.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/QuadAnnulus.h"
#include "engine/graphics/TimedText.h"

float EffectWarningStrip::bandRepeats(float radius) {
  // Cutting to a whole number of quarters rounds down: radius 100 gives 9.8, so 9 quarters or 2.25
  // repeats. Below a radius of about 10.2 the result is 0.
  auto k = static_cast<int>(kTwoPi * radius * 4.0f / 256.0f);
  return static_cast<float>(k) / 4.0f;
}

EffectWarningStrip::EffectWarningStrip(float x, float y, float z, float radius, uint32_t newColour,
                                       const std::string& text) {
  ResourceManager* resources = kiv->pResourceManager;
  auto* band = resources->get<Quad>("warningStrip:0");
  auto* annulus = new QuadAnnulus(SavedOptions::detailLevel() > 0 ? 64 : 32);
  annulus->setSkin(band, bandRepeats(radius));
  annulus->setRadii(radius + band->height / 2.0f, radius - band->height / 2.0f);
  bOwnsSkin = true;
  bSkipVisibility = true;
  colour = newColour;
  Vec3 at{x, y, z};
  set(annulus, &at, nullptr, nullptr);

  auto* caption = new TimedText(x, y, z, text, resources->get<FontQuad>("fontSmallOutline"), newColour);
  caption->printFlags = FontQuad::CENTRED | FontQuad::MIDDLE;
  caption->bShadow = false;
  // Copied once from the constant, so a later change to the strip's own lifetime field leaves the
  // caption's as it was.
  caption->lifetime = LIFETIME;
  caption->fadeIn = FADE;
  caption->fadeOut = FADE;
  addLast(caption);
}

QuadAnnulus* EffectWarningStrip::ring() const {
  return static_cast<QuadAnnulus*>(skin);
}

void EffectWarningStrip::tick(double time, double dt) {
  KivBase::tick(time, dt);
  setAngle(getAngle() + static_cast<float>(dt / 8.0));
  // The nearer of start and end decides: 0.25 s and 2.75 s both give 0.5, an alpha of 127. The
  // clamp holds it at full in between.
  double k = std::clamp(std::min(elapsed, lifetime - elapsed) / FADE, 0.0, 1.0);
  colour = (colour & 0x00FFFFFF) | (static_cast<uint32_t>(255.0 * k) << 24);
  // Advanced after the fade is computed, so the first tick draws the ring at alpha 0.
  elapsed += dt;
  if (elapsed > lifetime) bDead = true;
}

void EffectWarningStrip::render() {
  Renderable::render();
  KivBase::render();
}
