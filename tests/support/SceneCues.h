// What a story scene says, checked on cue: narrator lines that change in the tick that lands on
// their time and not before, and speech bubbles with their number of lines that appear then.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/audio/Sound.h"
#include "engine/audio/SoundChannel.h"
#include "game/cutscenes/ContextCutscene.h"
#include "game/frontend/AnimatedText.h"
#include "game/weapons/SpeechBubble.h"
#include "platform/Audio.h"
#include "support/CutsceneClock.h"

struct SpokenCue {
  double at;
  int line;   // the narrator's line 1 to 3, or 0 for a speech bubble
  int lines;  // a bubble's lines
};

// The scene's clock is before the first cue; cues run in order of time.
inline void expectSpokenOnCue(CutsceneClock& c, ContextCutscene& scene, const std::vector<SpokenCue>& cues,
                              KivBase& bubbles) {
  for (size_t i = 0; i < cues.size();) {
    const double t = cues[i].at;
    c.runTo(scene, t - CutsceneClock::STEP);
    std::string before[3];
    for (int k = 0; k < 3; ++k) before[k] = scene.narratorLines[k]->text;
    const std::vector<SpeechBubble*> old = childrenOf<SpeechBubble>(bubbles);
    c.runTo(scene, t);
    std::vector<SpeechBubble*> fresh;
    for (SpeechBubble* b : childrenOf<SpeechBubble>(bubbles))
      if (std::find(old.begin(), old.end(), b) == old.end()) fresh.push_back(b);
    size_t bubbleCues = 0;
    for (; i < cues.size() && cues[i].at == t; ++i) {
      const SpokenCue& cue = cues[i];
      if (cue.line == 0) {
        if (bubbleCues < fresh.size()) {
          EXPECT_EQ(fresh[bubbleCues]->lines.size(), static_cast<size_t>(cue.lines)) << "bubble at " << t;
        }
        ++bubbleCues;
        continue;
      }
      const std::string& now = scene.narratorLines[cue.line - 1]->text;
      EXPECT_FALSE(now.empty()) << "line " << cue.line << " at " << t;
      EXPECT_NE(now, before[cue.line - 1]) << "line " << cue.line << " changes at " << t;
    }
    EXPECT_EQ(fresh.size(), bubbleCues) << "new bubbles at " << t;
  }
}

// A channel's frequency as a factor of its sound's own rate, and its volume (0 to 1).
inline double pitchOf(const SoundChannel& channel) {
  int freq = 0, volume = 0, pan = 0;
  plat::audio::channelGetAttributes(channel.channel, &freq, &volume, &pan);
  return static_cast<double>(freq) / channel.pSound->info.freq;
}
inline double volumeOf(const SoundChannel& channel) {
  int freq = 0, volume = 0, pan = 0;
  plat::audio::channelGetAttributes(channel.channel, &freq, &volume, &pan);
  return volume / 100.0;
}
inline bool isPlaying(const SoundChannel& channel) {
  return plat::audio::channelIsActive(channel.channel) == plat::audio::Active::kPlaying;
}
