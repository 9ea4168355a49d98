// The Zelm-Star near the Earth at a stage of its building, under its bobbing construction sign:
// the camera travels to it over 20 s while the narrator says where we are, and its loose part
// slides into place. The scenes that report on the building add their own lines.
#pragma once

#include "game/cutscenes/ContextCutscene.h"

class PropZelmStar;

class CutsceneConstructionSite : public ContextCutscene {
 public:
  explicit CutsceneConstructionSite(int stage);
  ~CutsceneConstructionSite() override;

  PropZelmStar* star;
  Renderable* sign;
};
