// The last wave of every chapter: the chapter's boss announcement and its boss or bosses, made
// into the wave group, which lets the first one in three seconds after the wave starts.
#pragma once

#include "game/core/WaveBuilder.h"

class BossWaves : public WaveBuilder {
 public:
  using WaveBuilder::WaveBuilder;

  // Nothing for a chapter outside 0..12: the empty wave ends at once.
  void createBossEncounter(GroupDelay* waveGroup);

 private:
  // Made, constructed (with the entry column when one is given) and queued in the wave group.
  template <class T, class... Column>
  void bring(GroupDelay* waveGroup, Column... x);
};
