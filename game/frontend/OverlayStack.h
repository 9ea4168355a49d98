// The overlay that plays one numbered stack of story scenes over the game on every client: 1 the
// introduction before the prologue, 2 to 13 the scenes before star systems 1 to 12, 14 the ending.
// It finishes when its last scene has finished or a player skips it, and the root then removes it
// everywhere. The scenes come with the story's own issue; until then every stack is empty and
// finishes as soon as the overlay's grace time allows.
#pragma once

#include <cstdint>

#include "game/frontend/ContextOverlay.h"

class OverlayStack : public ContextOverlay {
  KIV_DECLARE_CLASS()

 public:
  static constexpr int FIRST_TYPE = 1;
  static constexpr int LAST_TYPE = 14;

  void tickContents(double time, double dt) override;
  void serialize(Packet& packet) override;

  void construct(int32_t type);
  void local_construct(int32_t type);

  // Scenes left to play.
  int sceneCount() const { return 0; }

  int32_t stackType = 0;
};
