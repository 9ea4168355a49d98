/*
 * Checks loading, replay limiting, pitch and panning of Sound by comparing the mixed frames with
 * the decoded file. Mixer and file both run at 22050 Hz, so an unchanged pitch reads one source
 * sample per frame. The mixer moves on by audio::test::advance and the replay limit by FakeClock;
 * neither drives the other, so a test has to advance each one itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/audio/Sound.h"
#include "platform/Audio.h"
#include "platform/Sys.h"
#include "support/AudioEngine.h"
#include "support/FakeClock.h"
#include "support/FatalError.h"
#include "support/SoundCheck.h"

namespace audio = plat::audio;

TEST(Sound, LoadingDecodesTheFileAndLogsItsRate) {
  AudioEngine engine;
  Sound pop("sfx/pop.ogg", audio::kSampleOverPos, 3);
  EXPECT_NE(pop.pSample, 0u);
  EXPECT_EQ(pop.info.freq, 22050u);
  EXPECT_EQ(pop.info.maxPlaybacks, 3);
  EXPECT_NE(
      engine.readFile("VQ4Yorn.log")
          .find("Sound::Sound(): Loading sound file 'sfx/pop.ogg'.\r\nSound::Sound(): \t22050 Hz, mono.\r\n"),
      std::string::npos);
}

TEST(Sound, AFileThatIsNoSoundIsFatal) {
  AudioEngine engine;
  EXPECT_EQ(
      fatalMessage([] { Sound("gfx/coin.tga", 0, 1); })
          .rfind("Error: BASS_ERROR_FILEFORM\n Statement: pSample=BASS_SampleLoad( true, f.pData, 0, f.size, "
                 "maxPlaybacks, flags | BASS_SAMPLE_VAM )\n Function: Sound::Sound()\n File: engine\\Sound\n",
                 0),
      0u);
}

TEST(Sound, ASecondStartWithinTheMinimumReplayIntervalIsSkipped) {
  // Created before the engine so that the engine runs on the fake time from its start.
  FakeClock clock;
  AudioEngine engine;
  Decoded decoded = decodeOgg("sfx/pop.ogg");
  Sound pop("sfx/pop.ogg", audio::kSampleOverPos, 3);
  pop.minReplayInterval = 0.025;
  clock.advance(1.0);
  pop.play();
  // 1/60 s is about 0.0167 s, under the interval of 0.025 s; the further 0.01 s below brings it to
  // about 0.0267 s.
  clock.advance(1.0 / 60);
  pop.play();  // too soon: one pop sounds, not two on top of each other
  EXPECT_LT(worstDifference(audio::test::advance(200), decoded, 0, 200, 1, 1.0, 1.0, false), 1e-6);
  clock.advance(0.01);
  pop.play();  // 0.027 s after the first
  std::vector<float> mix = audio::test::advance(200);
  // The mix holds left and right in turn, so 2 * 100 is the left value of frame 100. The first pop
  // was already 200 frames in and is at its sample 300 there.
  EXPECT_NEAR(mix[2 * 100], decoded.samples[300] + decoded.samples[100], 1e-6);  // both, 200 frames apart
}

TEST(Sound, PitchComesFromTheFactorTheRandomRangeAndPanFromThePosition) {
  AudioEngine engine;
  Decoded decoded = decodeOgg("sfx/pop.ogg");
  Sound pop("sfx/pop.ogg", audio::kSampleOverPos, 3);
  pop.playWithFrequency(2.0, false);
  EXPECT_LT(worstDifference(audio::test::advance(500), decoded, 0, 500, 2, 1.0, 1.0, false), 1e-6);
  // Lets the pop run out; otherwise its rest would be mixed into the next comparison.
  audio::test::advance(2000);
  pop.playWithFrequency(44100, true);
  EXPECT_LT(worstDifference(audio::test::advance(500), decoded, 0, 500, 2, 1.0, 1.0, false), 1e-6);
  audio::test::advance(2000);
  pop.playRandomPitch(1.0, 1.0);  // 1 + 1 + r x 0
  EXPECT_LT(worstDifference(audio::test::advance(500), decoded, 0, 500, 2, 1.0, 1.0, false), 1e-6);
  audio::test::advance(2000);

  // After seed 1 the run-time generator gives 41, then 18467: a factor of 1 + 18467 / 32768.
  plat::sys::crtSrand(1);
  // Throws away the 41, so that playRandomPitch() draws 18467.
  plat::sys::crtRand();
  pop.playRandomPitch(0.0, 1.0);
  std::vector<float> mix = audio::test::advance(500);
  // The mixer takes whole hertz: 1.563568 x 22050 = 34476.68 is cut to 34476, a step of about
  // 1.56354 source samples per frame.
  double step = static_cast<int>((1 + 18467 / 32768.0) * 22050) / 22050.0;
  double worst = 0;
  for (size_t i = 0; i < 500; ++i) {
    double at = i * step;
    auto k = static_cast<size_t>(at);
    // At a position between two samples the mixer blends them linearly. Frame 1 lies at about
    // 1.56, so it is sample 1 plus 56 % of the way to sample 2.
    double expected = decoded.samples[k] + (decoded.samples[k + 1] - decoded.samples[k]) * (at - k);
    worst = std::max(worst, std::fabs(mix[i * 2] - expected));
  }
  EXPECT_LT(worst, 1e-5);
  audio::test::advance(2000);

  pop.playAt(-400, 0, 0, 0.0, 0.0);  // the field's left edge: left only, at the file's own pitch
  mix = audio::test::advance(200);
  EXPECT_LT(worstDifference(mix, decoded, 0, 200, 1, 1.0, 0.0, false), 1e-6);
}
