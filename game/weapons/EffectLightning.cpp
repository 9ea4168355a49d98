/*
 * Lays joints along a strip, gives each a random phase, speed and amplitude, and rebuilds the
 * strip's vertices from them whenever the shape changes or time passes. Phases and speeds are
 * drawn once, so a new shape carries on the running motion. setShape must supply the length before
 * the joints have anywhere to be.
 */
#include "game/weapons/EffectLightning.h"

#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Quad.h"
#include "engine/graphics/Texture.h"
#include "game/weapons/EffectEmitter.h"
#include "platform/Sys.h"

EffectLightning::EffectLightning() {
  makeStrip(kiv->pResourceManager->get<Texture>("lightning"), JOINTS);
  for (Joint& j : joints) {
    j.phase = kTwoPi * EffectEmitter::draw();
    j.frequency = kTwoPi + 14.0f * kPi * EffectEmitter::draw();
    if (plat::sys::crtRand() % 2 == 0) j.frequency = -j.frequency;
  }
}

void EffectLightning::setShape(float length, float bend, uint8_t flag) {
  active = flag;
  // A bent beam is laid out on every call, since its sag may have changed even at the same length.
  if (strip()->width == length && bend == 0.0f) return;
  width = layOut(length, joints, JOINTS);
  for (int i = 0; i < JOINTS; ++i) {
    // Zero at joints 0 and 6 and 1 at joint 3, which pins both ends while the middle swings and
    // sags most.
    float s = std::sin(static_cast<float>(i) * kPi / 6.0f);
    joints[i].amplitude = (length / 14.0f) * s * (1.0f + EffectEmitter::draw()) / 4.0f;
    joints[i].sag = -(length / 8.0f) * bend * s;
  }
  placeJoints(0.0f);
}

void EffectLightning::tick(double time, double dt) {
  KivBase::tick(time, dt);
  if (bNoRender) return;
  // One draw serves all joints, so the texture jumps as a whole instead of stretching between
  // them.
  float jitter = EffectEmitter::draw();
  for (Joint& j : joints) j.phase += j.frequency * static_cast<float>(dt);
  placeJoints(jitter);
}

void EffectLightning::placeJoints(float uShift) {
  for (int i = 0; i < JOINTS; ++i) {
    const Joint& j = joints[i];
    placePair(i, j.x + j.amplitude * std::cos(j.phase), j.sag + j.amplitude * std::sin(j.phase),
              halfHeight(i, JOINTS, width), j.u + uShift);
  }
  strip()->vertexBuffer.upload();
}
