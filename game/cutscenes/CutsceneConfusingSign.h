// The hero flies in circles round a road sign that points every way at once, throttles down and
// admits that he is lost; the narrator talks him into going on, and he flies off the top.
#pragma once

#include "game/cutscenes/CutsceneSignFlight.h"

class CutsceneConfusingSign : public CutsceneSignFlight {
 public:
  static constexpr double JUMP = 22.0;
  static constexpr double END = 60.0;

  CutsceneConfusingSign();
  ~CutsceneConfusingSign() override;
};
