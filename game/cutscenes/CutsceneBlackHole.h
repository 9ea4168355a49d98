// The hero's ship takes on the half-built Zelm-Star: the star charges five beams that meet in
// front of him, a big beam hits the frying pan he holds up as a shield and pushes pan and ship
// into a black hole, where the ship spins away to nothing. The beam's hum rises with each beam.
#pragma once

#include "game/cutscenes/ContextCutscene.h"

class PropFryingPan;
class PropSpaceship;
class PropZelmBeam;
class PropZelmStar;

class CutsceneBlackHole : public ContextCutscene {
 public:
  static constexpr double FIRST_BEAM = 15.3;
  static constexpr double SHIELD = 21.3;
  static constexpr double SHIELD_UP = 21.8;
  static constexpr double BIG_BEAM = 23.3;
  static constexpr double PUSH = 24.3;
  static constexpr double HOLE = 29.3;
  static constexpr double BEAM_OFF = 35.3;
  static constexpr double SPIN = 37.3;
  static constexpr double SPIN_END = 40.3;
  static constexpr double END = 43.3;

  CutsceneBlackHole();
  ~CutsceneBlackHole() override;

  SoundChannel* beamSound = nullptr;  // the scene's, from the first beam on
  PropZelmStar* star;
  Renderable* sign;
  PropFryingPan* pan;               // null once it is gone
  PropZelmBeam* bigBeam = nullptr;  // from 23.3 s to 35.3 s
  PropSpaceship* ship;

 private:
  void chargeBeam(float dx, float dy, double frequencyFactor);
  void holdPan(double p);
};
