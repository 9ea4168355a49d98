// What a story scene says and plays over its whole run, tick by tick on the scene clock: every
// narrator line given a text, every speech bubble that appears (its lines and whether it is
// mirrored) and every sound the scene starts (its pitch factor, volume and pan as the channel has
// them when it starts; one that found no free playback slot is not heard). Scene tests compare it with the
// scene's table in one go, so a missing, a late or an extra line fails.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/Sound.h"
#include "engine/audio/SoundChannel.h"
#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "game/cutscenes/ContextCutscene.h"
#include "game/frontend/AnimatedText.h"
#include "game/weapons/SpeechBubble.h"
#include "platform/Audio.h"
#include "support/CutsceneClock.h"

namespace scenelog {

constexpr int BUBBLE = 0;    // a speech bubble beside the actor
constexpr int FLIPPED = -1;  // one to its left, mirrored
constexpr int ANY_LINES = 0;

struct Said {
  double at;                   // the script's time; the tick that passes it is expected
  int who;                     // narrator line 1 to 3, BUBBLE or FLIPPED
  int lines = 1;               // of a bubble; ANY_LINES for a bubble placed by the scene itself
  const char* text = nullptr;  // checked when given
};

struct Heard {
  double at;
  const char* sound;
  double factor = 1.0;
  int volume = 100;
  int pan = 0;
};

// The first tick of the scene clock at or after a script time.
inline double tickOf(double t) {
  return std::ceil(t / CutsceneClock::STEP - 1e-9) * CutsceneClock::STEP;
}

struct Played {
  double at;
  const Sound* sound;
  double factor;
  int volume, pan;
  plat::audio::Handle channel;
};

struct Log {
  std::vector<Said> said;
  std::vector<std::string> texts;  // of each line said, joined by '|' for a bubble
  std::vector<Played> heard;
};

// Plays the scene to its end (or to `until`), calling `each` after every tick.
inline Log play(CutsceneClock& c, ContextCutscene& scene, double until = 1e9,
                const std::function<void(double t)>& each = {}) {
  Log log;
  std::string lines[3];
  std::set<const SpeechBubble*> bubbles;
  std::set<const SoundChannel*> logged;  // a channel set up early is heard when it first plays
  while (!scene.bFinished && scene.time < until) {
    c.runTo(scene, scene.time + CutsceneClock::STEP);
    const double t = scene.time;
    for (int i = 0; i < 3; ++i)
      if (scene.narratorLines[i]->text != lines[i]) {
        lines[i] = scene.narratorLines[i]->text;
        log.said.push_back({t, i + 1, 1, nullptr});
        log.texts.push_back(lines[i]);
        EXPECT_FALSE(lines[i].empty()) << "line " << i + 1 << " at " << t;
      }
    std::set<const SpeechBubble*> now;
    for (SpeechBubble* b : childrenOf<SpeechBubble>(*scene.layer)) {
      now.insert(b);
      if (bubbles.count(b) != 0) continue;
      log.said.push_back({t, b->scale.x < 0.0f ? FLIPPED : BUBBLE, static_cast<int>(b->lines.size())});
      std::string joined;
      for (const std::string& l : b->lines) joined += (joined.empty() ? "" : "|") + l;
      log.texts.push_back(joined);
    }
    bubbles = now;
    const auto& started = scene.soundsStarted();
    for (const auto& held : started) {
      const SoundChannel& ch = *held;
      if (logged.count(&ch) != 0) continue;
      int freq = 0, volume = -1, pan = -101;
      // A sound whose playback slots are all taken gets no channel and is not heard.
      if (!plat::audio::channelGetAttributes(ch.channel, &freq, &volume, &pan)) continue;
      logged.insert(&ch);
      log.heard.push_back(
          {t, ch.pSound, static_cast<double>(freq) / ch.pSound->info.freq, volume, pan, ch.channel});
    }
    if (each) each(t);
  }
  return log;
}

// The log against the table: the same entries, in order, each in the tick that passes its time.
inline void expectSaid(const Log& log, const std::vector<Said>& table) {
  ASSERT_EQ(log.said.size(), table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i) + " at " + std::to_string(table[i].at));
    EXPECT_DOUBLE_EQ(log.said[i].at, tickOf(table[i].at));
    EXPECT_EQ(log.said[i].who, table[i].who);
    if (table[i].who <= BUBBLE && table[i].lines != ANY_LINES) {
      EXPECT_EQ(log.said[i].lines, table[i].lines) << log.texts[i];
    }
    if (table[i].text != nullptr) {
      EXPECT_EQ(log.texts[i], table[i].text);
    }
  }
}

inline void expectHeard(const Log& log, const std::vector<Heard>& table) {
  ASSERT_EQ(log.heard.size(), table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE("sound " + std::to_string(i) + " at " + std::to_string(table[i].at));
    EXPECT_DOUBLE_EQ(log.heard[i].at, tickOf(table[i].at));
    EXPECT_EQ(log.heard[i].sound, kiv->pResourceManager->get<Sound>(table[i].sound)) << table[i].sound;
    EXPECT_NEAR(log.heard[i].factor, table[i].factor, 1e-3);
    EXPECT_EQ(log.heard[i].volume, table[i].volume);
    EXPECT_EQ(log.heard[i].pan, table[i].pan);
  }
}

// Every channel the scene started is silent once it has ended or been skipped.
inline void expectAllStopped(const Log& log) {
  for (const Played& p : log.heard)
    EXPECT_NE(plat::audio::channelIsActive(p.channel), plat::audio::Active::kPlaying) << p.at;
}

}  // namespace scenelog
