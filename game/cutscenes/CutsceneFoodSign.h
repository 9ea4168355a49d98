// The hungry hero swerves off the route towards a food sign, is called back, argues, gives in and
// flies on; the scene closes the picture and fades the journey's music out.
#pragma once

#include "game/cutscenes/CutsceneSignFlight.h"
#include "platform/Audio.h"

class CutsceneFoodSign : public CutsceneSignFlight {
 public:
  static constexpr double SKID = 12.0;
  static constexpr double END = 60.0;

  CutsceneFoodSign();
  ~CutsceneFoodSign() override;

  plat::audio::Handle skidChannel = 0;
};
