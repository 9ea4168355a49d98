// A billboard by the route makes the hero remember his last adventure until the narrator hurries
// him on; the scene closes the picture and fades the journey's music out.
#pragma once

#include "game/cutscenes/CutsceneSignFlight.h"

class CutsceneBillboard : public CutsceneSignFlight {
 public:
  static constexpr double END = 40.0;

  CutsceneBillboard();
  ~CutsceneBillboard() override;
};
