// The Zelm-Star's beam between two points: a spindle 16 x width wide at its ends and twice that in
// the middle, whose texture streams along it, with a flickering flare at each end (its children).
#pragma once

#include "engine/graphics/Renderable.h"

class QuadSpindle;

class PropZelmBeam : public Renderable {
 public:
  PropZelmBeam();
  ~PropZelmBeam() override;

  // From A to B; the scene sets the width first.
  void place(float ax, float ay, float az, float bx, float by, float bz);

  void tick(double time, double dt) override;
  // The beam, then the flares.
  void render() override;

  QuadSpindle* spindle() const;

  float width = 1.0f;
  Renderable* startFlare;
  Renderable* endFlare;
  float scrollSpeed = 256.0f;  // texels per second
  float length = 0.0f;
  float endWidth = 0.0f;
  float midWidth = 0.0f;
};
