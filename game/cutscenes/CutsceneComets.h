// Four faster-than-light comets shoot past the hero's ship; the narrator talks him into riding
// along with them, and he races off to the right after them.
#pragma once

#include "game/cutscenes/ContextCutscene.h"

class PropSpaceship;

class CutsceneComets : public ContextCutscene {
 public:
  static constexpr int COMETS = 4;
  static constexpr double COMETS_COME = 6.001;
  static constexpr double SPIN = 8.001;
  static constexpr double SPIN_END = 12.001;
  static constexpr double SET_OFF = 82.001;
  static constexpr double END = 87.001;

  CutsceneComets();
  ~CutsceneComets() override;

  PropSpaceship* ship;
};
