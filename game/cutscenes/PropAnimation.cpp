/*
 * Stateless helpers with which a prop steps its own phase and turns it into a frame.
 */
#include "game/cutscenes/PropAnimation.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/Texture.h"
#include "platform/Sys.h"

namespace propanim {

float random01() {
  return static_cast<float>(plat::sys::crtRand()) / 32768.0f;
}

float advance(float phase, double step) {
  // A negative step could give a negative phase, since fmod keeps the sign.
  return static_cast<float>(std::fmod(static_cast<double>(phase) + step, 1.0));
}

float forthAndBack(float phase) {
  return 2.0f * (phase < 0.5f ? phase : 1.0f - phase);
}

Skin* frameAt(const Texture* frames, float position) {
  const int n = frames->getSkinCount();
  // Truncates: with 8 frames, position 0.5 gives 3.
  const int frame = static_cast<int>(static_cast<float>(n - 1) * position);
  return frames->getSkin(std::clamp(frame, 0, n - 1));
}

}  // namespace propanim
