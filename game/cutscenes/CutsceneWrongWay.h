// A black hole opens at the far side of the galaxy with a rumble and throws the hero's ship out,
// tumbling; the narrator reminds him of the Zelm-Star, and he races off, the wrong way at first.
#pragma once

#include "game/cutscenes/ContextCutscene.h"

class EffectBlackHole;
class PropSpaceship;

class CutsceneWrongWay : public ContextCutscene {
 public:
  static constexpr double HOLE = 3.0;
  static constexpr double OUT = 6.0;
  static constexpr double OUT_END = 11.0;
  static constexpr double OFF = 45.0;
  static constexpr double TURN = 51.0;
  static constexpr double END = 56.0;

  CutsceneWrongWay();
  ~CutsceneWrongWay() override;

  SoundChannel* rumble = nullptr;        // the scene's, from 3 s
  EffectBlackHole* blackHole = nullptr;  // from 3 s to 11 s
  PropSpaceship* ship = nullptr;         // from 6 s

 private:
  void tumble(double p);
};
