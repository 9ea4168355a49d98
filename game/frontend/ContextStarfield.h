// The slowly drifting stars that the menu screens share as the context drawn before them: the
// camera climbs 16 units a second over the plain star field, with no wrap.
#pragma once

#include "game/frontend/ContextBlender.h"

class ContextStarfield : public ContextBlender {
 public:
  ContextStarfield();

  void tickContents(double time, double dt) override;

  // The one that every menu screen of the running program stands on (the game-wide object's);
  // null while there is none.
  static ContextStarfield* running;
};
