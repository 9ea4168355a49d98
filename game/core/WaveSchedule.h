// Which builder fills which wave: the three forms of the standard formation at wave indexes 0, 3
// and 6 of a chapter, and the forty hand-made waves at indexes 1, 2, 4 and 7, by wave number.
#pragma once

#include "game/core/WaveBuilder.h"

class WaveSchedule : public WaveBuilder {
 public:
  using WaveBuilder::WaveBuilder;

  // Its formation goes into the wave group; other indexes add nothing.
  void createStandardWave(GroupDelay* waveGroup);
  // A wave number without a hand-made wave adds nothing.
  void createHandMadeWave(GroupDelay* waveGroup);
};
