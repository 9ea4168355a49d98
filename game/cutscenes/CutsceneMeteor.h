// A fiery meteor smashes into the hero's freshly washed windshield and breaks up; while he
// grumbles, a rumble grows, and a whole meteor storm rolls in from the right.
#pragma once

#include "game/cutscenes/ContextCutscene.h"

class PropLavaAsteroid;
class PropSpaceship;

class CutsceneMeteor : public ContextCutscene {
 public:
  // The script runs a millisecond late, so its first event runs in the very first tick.
  static constexpr double LATE = 0.001;
  static constexpr double METEOR = 6.0 + LATE;
  static constexpr double IMPACT = 8.0 + LATE;
  static constexpr double STORM = 32.0 + LATE;
  static constexpr double END = 39.0 + LATE;
  static constexpr int STORM_ROCKS = 75;

  CutsceneMeteor();
  ~CutsceneMeteor() override;

  PropSpaceship* ship;
  PropLavaAsteroid* meteor = nullptr;  // from METEOR to IMPACT

 private:
  void impact();
  void storm();
};
