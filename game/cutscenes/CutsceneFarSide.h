// The galaxy map once more: the black hole throws the hero's ship back along the whole route to
// the far side, "You are here" shows where it landed, and a dashed straight line grows towards the
// Solar System, 100,000 light years away.
#pragma once

#include "game/core/BezierPath.h"
#include "game/cutscenes/CutsceneStarMap.h"

class Ladder;
class PropSpaceship;

class CutsceneFarSide : public CutsceneStarMap {
 public:
  static constexpr double THROW = 3.0;
  static constexpr double LANDED = 13.0;
  static constexpr double HERE = 14.0;
  static constexpr double LINE = 15.0;
  static constexpr double LINE_END = 20.0;
  static constexpr double END = 26.5;
  static constexpr float LINE_SHORT = 32.0f;  // the line stops this far short of home
  static constexpr float POINTER_OFFSET = 15.0f;

  CutsceneFarSide();
  ~CutsceneFarSide() override;

  BezierPath directPath;  // straight from the far side to the Solar System
  Ladder* ladder;
  Renderable* tip;
  PropSpaceship* ship;

 private:
  // The line from the far side, p of the way to 32 units short of home, with its tip at its head.
  void drawLine(double p);
};
