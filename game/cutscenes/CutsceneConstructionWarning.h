// The Zelm-Star (its third stage) is almost complete: the narrator warns that the hero is the
// Earth's only hope and urges him home.
#pragma once

#include "game/cutscenes/CutsceneConstructionSite.h"

class CutsceneConstructionWarning : public CutsceneConstructionSite {
 public:
  static constexpr int STAGE = 2;
  static constexpr double END = 45.0;

  CutsceneConstructionWarning();
  ~CutsceneConstructionWarning() override;
};
