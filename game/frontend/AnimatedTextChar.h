// One character of an AnimatedText: from its start (seconds after its creation) it grows from its
// baseline to 1.414 times its size and settles at its size a quarter second later; it fades out
// during the last quarter second of its lifetime and then marks itself dead.
#pragma once

#include "engine/graphics/Renderable.h"

class Skin;

class AnimatedTextChar : public Renderable {
 public:
  // home: the character's centre x, its baseline y, and z; rise: the font's capital height.
  AnimatedTextChar(Skin* glyph, const Vec3& home, double start, double lifetime, float rise);

  void tick(double time, double dt) override;

  Vec3 home;
  double start;
  double lifetime;
  float rise;
};
