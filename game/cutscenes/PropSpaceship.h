// The hero's ship in the story scenes, and the speaking actor of most of them: it faces its
// heading (0 right, pi/2 up) on one of the frames of "spaceship360", which run from facing down
// through facing right to facing up; the left half of the turn is their mirror image. Its flame
// sits behind it along the heading and burns at the thrust the scene sets.
#pragma once

#include "engine/graphics/Renderable.h"
#include "game/core/InterpolatedValue.h"
#include "game/weapons/ExhaustSpaceship.h"

class Texture;

class PropSpaceship : public Renderable {
 public:
  struct Frame {
    int index;
    bool mirrored;
  };
  // The frame of n that shows a heading already in [0, 2 pi).
  static Frame frameFor(float heading, int n);

  PropSpaceship();
  ~PropSpaceship() override;

  void tick(double time, double dt) override;
  // The flame, then the ship.
  void render() override;

  InterpolatedValue thrust;  // 0.25 throttled down, 1.0 open; a full change takes 0.25 s
  float heading = 0.0f;      // radians
  Texture* frames;
  Renderable body;
  ExhaustSpaceship exhaust;
};
