// The camera glides across to the finished Zelm-Star and the grand-opening sign beside it, while
// the narrator warns that the star works within hours and the hero must hurry home.
#pragma once

#include "game/cutscenes/ContextCutscene.h"

class PropZelmStar;

class CutsceneGrandOpening : public ContextCutscene {
 public:
  static constexpr double END = 47.0;

  CutsceneGrandOpening();
  ~CutsceneGrandOpening() override;

  PropZelmStar* star;
  Renderable* sign;  // placed by the first tick
};
