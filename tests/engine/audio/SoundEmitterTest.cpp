/*
 * Checks that a SoundEmitter makes no channel on the server, and that on a client it holds one
 * channel at a time and fades the previous one out instead of cutting it. The current TestRole
 * decides which case applies, so it has to exist before start() is called. Handles are copied out
 * of pChannel early, because start(), stop() and destruction replace or drop that channel while
 * the mixer is still fading it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/Sound.h"
#include "engine/audio/SoundChannel.h"
#include "engine/audio/SoundEmitter.h"
#include "platform/Audio.h"
#include "support/AudioEngine.h"
#include "support/TestRole.h"

namespace audio = plat::audio;

namespace {

bool playing(audio::Handle channel) {
  return audio::channelIsActive(channel) == audio::Active::kPlaying;
}

}  // namespace

TEST(SoundEmitter, OnTheServerItStaysSilent) {
  AudioEngine engine;
  // Being constructed makes this the current role, which start() consults.
  TestRole server(true);
  Sound hum("sfx/(ufoEngine).ogg", audio::kSampleOverPos | audio::kSampleLoop, 2);
  SoundEmitter emitter;
  emitter.start(&hum, 0, 0, 0, 0.0, 0.0);
  EXPECT_EQ(emitter.pChannel, nullptr);
  EXPECT_EQ(emitter.getSound(), nullptr);
}

TEST(SoundEmitter, OnAClientItKeepsOneChannelAndFadesTheOldOneOut) {
  AudioEngine engine;
  TestRole client(false);
  // Set to true so that the check after start() can tell a restored flag from one left cleared.
  client.bExecutesOnServer = true;
  // Two playbacks are allowed, so the fading old channel and the new one can sound together.
  Sound hum("sfx/(ufoEngine).ogg", audio::kSampleOverPos | audio::kSampleLoop, 2);
  SoundEmitter emitter;
  emitter.start(&hum, 200, 0, 0, 0.25, 0.5);
  ASSERT_NE(emitter.pChannel, nullptr);
  EXPECT_EQ(emitter.getSound(), &hum);
  EXPECT_TRUE(client.bExecutesOnServer);  // restored after the start
  audio::Handle first = emitter.pChannel->channel;
  int freq = 0, volume = 0, pan = 0;
  audio::channelGetAttributes(first, &freq, &volume, &pan);
  // The fifth argument raises the pitch: (1 + 0.25) x 22050 = 27562.5, cut to 27562. The last is
  // the fade-in time, 0.5 s or 11025 frames.
  EXPECT_EQ(freq, 27562);  // 1.25 x 22050
  EXPECT_EQ(volume, 0);    // fading in
  EXPECT_EQ(pan, 50);
  audio::test::advance(11025);
  // A null pointer leaves out an attribute that is not wanted.
  audio::channelGetAttributes(first, nullptr, &volume, nullptr);
  EXPECT_EQ(volume, 100);

  emitter.setPosition(-400, 0, 0);
  audio::channelGetAttributes(first, nullptr, nullptr, &pan);
  EXPECT_EQ(pan, -100);

  emitter.start(&hum, 0, 0, 0, 0.0, 0.0);  // the old channel fades out over a quarter second
  audio::Handle second = emitter.pChannel->channel;
  EXPECT_NE(second, first);
  // A quarter second is 5512.5 frames, so the old channel still plays after 5511 and has ended
  // after 5512.
  audio::test::advance(5511);
  EXPECT_TRUE(playing(first));
  audio::test::advance(1);
  EXPECT_FALSE(playing(first));
  EXPECT_TRUE(playing(second));

  emitter.stop(0.1);
  EXPECT_EQ(emitter.pChannel, nullptr);
  audio::test::advance(2205);
  EXPECT_FALSE(playing(second));
}

// A looping sound that outlived its emitter would never end: a client role deletes its tree once
// the role is no longer current, so the emitter must end its channel without a role too.
TEST(SoundEmitter, DestroyedWithOrWithoutARoleItFadesItsLoopOutInAQuarterSecond) {
  for (bool withRole : {true, false}) {
    SCOPED_TRACE(withRole ? "a client role is current" : "no role is current");
    AudioEngine engine;
    // Declared after the engine, so the role, if there is one, ends before the engine does.
    std::unique_ptr<TestRole> client;
    if (withRole) client = std::make_unique<TestRole>(false);
    Sound hum("sfx/(ufoEngine).ogg", audio::kSampleOverPos | audio::kSampleLoop, 2);
    audio::Handle channel;
    {
      // The inner block destroys the emitter while the engine, the sound and the role still exist,
      // so the fade can only come from its destructor.
      SoundEmitter emitter;
      emitter.start(&hum, 0, 0, 0, 0.0, 0.0);
      ASSERT_NE(emitter.pChannel, nullptr);
      channel = emitter.pChannel->channel;
    }
    EXPECT_TRUE(audio::channelIsSliding(channel));
    audio::test::advance(5511);
    EXPECT_TRUE(playing(channel)) << "fading";
    audio::test::advance(1);
    EXPECT_FALSE(playing(channel));
    audio::test::advance(44100);
    EXPECT_FALSE(playing(channel)) << "and silent for good";
  }
}
