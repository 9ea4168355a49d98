// The hero's ship, its flame twice the size, shoots up from far below past a slow starship, whose
// crew argue about being overtaken.
#pragma once

#include <string>

#include "game/core/BezierPath.h"
#include "game/cutscenes/ContextCutscene.h"
#include "platform/Audio.h"

class PropSpaceship;

class CutsceneOvertaken : public ContextCutscene {
 public:
  static constexpr double FLIGHT = 0.001;
  static constexpr double FLIGHT_END = 10.001;
  static constexpr double END = 39.001;
  static constexpr float RESTING_X = 0.3f;  // halfW to the right of the origin

  CutsceneOvertaken();
  ~CutsceneOvertaken() override;

  // A line of the starship's crew, placed from the starship's resting place (without its bobbing);
  // mirrored, and to the left, when x < 0.
  void speakAt(const std::string& text, double seconds, const Vec3& at);

  BezierPath path;
  Renderable* starship;
  PropSpaceship* ship;
  plat::audio::Handle engineChannel = 0;  // from 1 s
};
