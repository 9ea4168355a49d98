// Meanwhile at the Zelm-Star: a flying saucer brings a pizza, finds it has come to the wrong
// address, and is shot down by the star's beams as it tries to get away.
#pragma once

#include <string>

#include "game/cutscenes/ContextCutscene.h"

class PropFlyingSaucer;
class PropZelmStar;

class CutscenePizzaDelivery : public ContextCutscene {
 public:
  static constexpr double ARRIVAL = 20.0;
  static constexpr double STOP = 25.0;
  static constexpr double FIRST_BEAM = 42.3;
  static constexpr double ESCAPE = 45.3;
  static constexpr double SHOT = 47.3;
  static constexpr double CLEARED = 47.8;
  static constexpr double END = 57.8;

  CutscenePizzaDelivery();
  ~CutscenePizzaDelivery() override;

  // A line of the saucer's driver, mirrored to the saucer's upper left.
  void saucerSays(const std::string& text, double seconds);

  SoundChannel* beamSound = nullptr;  // the scene's, from the first beam on
  KivBase* group;                     // the saucer and the beams, cleared together
  PropZelmStar* star;
  PropFlyingSaucer* saucer = nullptr;  // from 20 s to 47.8 s
  Renderable* sign;

 private:
  void beam(float dx, float dy, double frequencyFactor);
  void explode();
};
