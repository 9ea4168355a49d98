// A ring with a caption that warns of a zone for 3 s: it fades in over its first half second,
// turns slowly and fades out over its last. The striped ring and its caption are drawn with the
// warning texture and the fonts, which come with the effects' own issue.
#pragma once

#include <cstdint>
#include <string>

#include "engine/graphics/Renderable.h"

class EffectWarningStrip : public Renderable {
 public:
  static constexpr double LIFETIME = 3.0;
  static constexpr double FADE = 0.5;

  EffectWarningStrip(float x, float y, float z, float newRadius, uint32_t newColour,
                     const std::string& newText);

  void tick(double time, double dt) override;

  float radius;
  std::string text;
  double lifetime = LIFETIME;
  double elapsed = 0.0;
};

class EffectDangerZone : public EffectWarningStrip {
 public:
  EffectDangerZone(float x, float y, float z, float size)
      : EffectWarningStrip(x, y, z, size, 0xFFFFAD00, "DANGER ZONE!") {}
};

class EffectSafeZone : public EffectWarningStrip {
 public:
  EffectSafeZone(float x, float y, float z, float size)
      : EffectWarningStrip(x, y, z, size, 0xFF00FF00, "SAFE ZONE") {}
};
