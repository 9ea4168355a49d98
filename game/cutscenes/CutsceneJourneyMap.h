// One leg of the journey home on the galaxy map: the hero's ship waits on the marker of the star
// system just finished, travels along the route to the next one with its flame swelling and
// shrinking, and waits again; the dashed route follows it. The markers of every system and the
// names of those passed so far and of the Solar System are shown. Timed by its object state:
// 1 at 4 s (the ship sets off; the move takes 8 s), 2 at 14 s (the screen closes), 3 at 16 s (done).
#pragma once

#include <vector>

#include "game/core/InterpolatedValue.h"
#include "game/cutscenes/CutsceneStarMap.h"

class Ladder;
class PropSpaceship;
class SoundStream;
class TimedText;

class CutsceneJourneyMap : public CutsceneStarMap {
 public:
  enum State { WAITING, TRAVELLING, CLOSING, DONE };
  static constexpr double SET_OFF = 4.0;
  static constexpr double ON_THE_WAY = 10.0;
  static constexpr double CLOSE_TIME = 2.0;
  static constexpr uint32_t MARKER_COLOUR = 0xFFFFFF00;
  static constexpr uint32_t LABEL_COLOUR = 0xFF00FFFF;

  // The leg from the marker of system stop (1 to 10) to that of the next, to the music given.
  CutsceneJourneyMap(int stop, SoundStream* music);
  ~CutsceneJourneyMap() override;

  void onStateChange() override;
  void tickContents(double time, double dt) override;

  int stop;
  Ladder* ladder;
  InterpolatedValue travel;  // the ship's distance along the route
  PropSpaceship* ship;
  std::vector<Renderable*> markers;  // of systems 1 to 12
  std::vector<TimedText*> labels;    // in the order of their systems

 private:
  float laidTo = -1.0f;  // how far along the route the ladder is laid
};
