// A striped ring with a caption that warns of a zone for 3 s: the ring fades in over its first half
// second, turns slowly and fades out over its last; its caption, a child, fades alike on its own
// clock.
#pragma once

#include <cstdint>
#include <string>

#include "engine/graphics/Renderable.h"

class QuadAnnulus;

class EffectWarningStrip : public Renderable {
 public:
  static constexpr double LIFETIME = 3.0;
  static constexpr double FADE = 0.5;

  // The band "warningStrip:0" around the radius, as wide as the band is high; 64 segments above
  // the lowest detail level, else 32.
  EffectWarningStrip(float x, float y, float z, float radius, uint32_t colour, const std::string& text);

  void tick(double time, double dt) override;
  // The ring, then the caption.
  void render() override;
  QuadAnnulus* ring() const;
  // The band's repeats around a ring of that radius: a whole number of quarter turns of the band.
  static float bandRepeats(float radius);

  double lifetime = LIFETIME;
  double elapsed = 0.0;
};

class EffectDangerZone : public EffectWarningStrip {
 public:
  EffectDangerZone(float x, float y, float z, float radius)
      : EffectWarningStrip(x, y, z, radius, 0xFFFFAD00, "DANGER ZONE!") {}
};

class EffectSafeZone : public EffectWarningStrip {
 public:
  EffectSafeZone(float x, float y, float z, float radius)
      : EffectWarningStrip(x, y, z, radius, 0xFF00FF00, "SAFE ZONE") {}
};
