// The hero's ship glides in to Saturn and stops; the view pans onto the planet while the narrator
// announces that they are back in the Solar System.
#pragma once

#include "game/cutscenes/ContextCutscene.h"

class PropSpaceship;

class CutsceneHomecoming : public ContextCutscene {
 public:
  static constexpr double ARRIVAL = 1.0;
  static constexpr double STOP = 5.0;
  static constexpr double END = 29.0;

  CutsceneHomecoming();
  ~CutsceneHomecoming() override;

  PropSpaceship* ship;
  Renderable* saturn;
};
