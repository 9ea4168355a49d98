// Behind the sun the hero finds the half-built Zelm-Star under its bobbing construction sign; the
// music stops with a scratch, the star's theme starts, a loose part slides in and out, and a boss
// flies out of the star and grows to full size in front of him.
#pragma once

#include "game/cutscenes/ContextCutscene.h"
#include "platform/Audio.h"

class PropIntroBoss;
class PropSpaceship;
class PropZelmStar;

class CutsceneZelmStarReveal : public ContextCutscene {
 public:
  static constexpr double SCRATCH = 4.0;
  static constexpr double THEME = 10.0;
  static constexpr double BOSS = 34.25;
  static constexpr double BOSS_FLIGHT = 35.25;
  static constexpr double END = 45.25;

  CutsceneZelmStarReveal();
  ~CutsceneZelmStarReveal() override;

  PropZelmStar* star;
  Renderable* sign;
  PropSpaceship* ship;
  PropIntroBoss* boss = nullptr;  // from 34.25 s
  plat::audio::Handle scratchChannel = 0;
};
