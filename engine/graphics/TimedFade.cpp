/*
 * Runs the delay down first, then advances the age and rewrites the colour's alpha byte; where the
 * two fades overlap, the fade-in wins.
 */
#include "engine/graphics/TimedFade.h"

#include "engine/core/MathHelpers.h"

TimedFade::TimedFade() = default;

void TimedFade::tick(double now, double dt) {
  KivBase::tick(now, dt);
  if (delay > 0.0) {
    delay -= dt;
    if (delay > 0.0) return;
  }
  // Tested before the age advances, so the skin is marked dead on the tick after its lifetime is
  // reached.
  if (time >= lifetime) {
    bDead = true;
    return;
  }
  time += dt;
  double f;
  if (fadeIn > 0.0 && time < fadeIn) {
    f = time / fadeIn;
  } else if (fadeOut > 0.0 && time > lifetime - fadeOut) {
    f = (lifetime - time) / fadeOut;
  } else {
    colour |= 0xFF000000;
    return;
  }
  const auto alpha = static_cast<uint32_t>(lerpClamped(0.0f, 255.0f, static_cast<float>(f)));
  colour = (colour & 0x00FFFFFF) | alpha << 24;
}

void TimedFade::render() {
  if (delay <= 0.0) Renderable::render();
}
