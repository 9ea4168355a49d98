// The hero nods off at the controls, drifts towards a slowly turning asteroid, snores through the
// narrator's shouts and wakes with a skid just in time to swerve past it.
#pragma once

#include "game/core/InterpolatedValue.h"
#include "game/cutscenes/CutsceneSignFlight.h"
#include "platform/Audio.h"

class CutsceneWakeUp : public CutsceneSignFlight {
 public:
  static constexpr double FIRST_SKID = 3.5;
  static constexpr double SECOND_SKID = 17.5;
  static constexpr double END = 25.5;

  CutsceneWakeUp();
  ~CutsceneWakeUp() override;

  Renderable* asteroid;      // the path's sign: it stands on the path's third point
  InterpolatedValue wobble;  // radians off the path's direction
  plat::audio::Handle skidChannels[2] = {0, 0};

 protected:
  // The asteroid turns slowly where it is.
  void moveSign(double time, double dt) override;
  float turn(double time, double dt) override;
};
