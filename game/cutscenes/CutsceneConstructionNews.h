// Back at the Zelm-Star (its second stage) the narrator reports that the vorplets' building goes
// on fast, and urges the hero to hurry.
#pragma once

#include "game/cutscenes/CutsceneConstructionSite.h"

class CutsceneConstructionNews : public CutsceneConstructionSite {
 public:
  static constexpr int STAGE = 1;
  static constexpr double END = 41.0;

  CutsceneConstructionNews();
  ~CutsceneConstructionNews() override;
};
