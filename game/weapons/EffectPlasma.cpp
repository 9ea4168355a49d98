/*
 * Moves joints up and down in a fixed phase pattern, which makes a sine wave run along the strip.
 * setShape picks the texture and, for a new length, the joint layout; tick advances the phases and
 * scrolls the texture. Hidden beams keep their phases where they were.
 */
#include "game/weapons/EffectPlasma.h"

#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Quad.h"
#include "engine/graphics/Texture.h"

EffectPlasma::EffectPlasma()
    : smooth(kiv->pResourceManager->get<Texture>("plasmaSmooth")),
      noisy(kiv->pResourceManager->get<Texture>("plasmaNoise")) {
  makeStrip(smooth, JOINTS);
  for (int i = 0; i < JOINTS; ++i) {
    // Joints 0 and 15 are a full turn apart, so one whole wave fits the beam.
    joints[i].phase = static_cast<float>(i) * kTwoPi / 15.0f;
    joints[i].frequency = 4.0f * kPi;
  }
}

void EffectPlasma::setShape(float length, float, uint8_t isNoisy) {
  // Done before the length test, because the texture can change while the length does not.
  strip()->setTexture(isNoisy != 0 ? noisy : smooth);
  if (strip()->width == length) return;
  width = layOut(length, joints, JOINTS);
  for (int i = 0; i < JOINTS; ++i) {
    // Zero at both ends and close to a sixteenth of the length in the middle.
    joints[i].amplitude = length * std::sin(static_cast<float>(i) * kPi / 15.0f) / 16.0f;
    joints[i].sag = 0.0f;
  }
  placeJoints(0.0f);
}

void EffectPlasma::tick(double time, double dt) {
  KivBase::tick(time, dt);
  if (bNoRender) return;
  // Reduced while still a double, so a long running time costs no precision: time 10.3 gives 0.6.
  auto scroll = static_cast<float>(std::fmod(2.0 * time, 1.0));
  for (Joint& j : joints) j.phase += j.frequency * static_cast<float>(dt);
  placeJoints(scroll);
}

void EffectPlasma::placeJoints(float uShift) {
  for (int i = 0; i < JOINTS; ++i) {
    const Joint& j = joints[i];
    placePair(i, j.x, j.amplitude * std::sin(j.phase), halfHeight(i, JOINTS, width), j.u + uShift);
  }
  strip()->vertexBuffer.upload();
}
