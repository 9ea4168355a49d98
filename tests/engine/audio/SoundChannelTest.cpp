/*
 * Checks how a SoundChannel turns the game's scales into the mixer's whole numbers, how its slides
 * end and what outlives it. The tests act through the channel object but read the result back from
 * the mixer by the channel's handle, so they see what really took effect. Slides move on only when
 * audio::test::advance pulls frames, at 22050 frames per second.
 */
#include <gtest/gtest.h>

#include "engine/audio/Sound.h"
#include "engine/audio/SoundChannel.h"
#include "platform/Audio.h"
#include "support/AudioEngine.h"
#include "support/FatalError.h"

namespace audio = plat::audio;

namespace {

struct Attributes {
  int freq = 0, volume = 0, pan = 0;
};

// Asks the mixer, not the object, so the values are in its units: hertz, 0 to 100 for volume and
// -100 to 100 for pan.
Attributes attributesOf(const SoundChannel& channel) {
  Attributes a;
  audio::channelGetAttributes(channel.channel, &a.freq, &a.volume, &a.pan);
  return a;
}

}  // namespace

TEST(SoundChannel, AttributesTakeTheGamesScalesWithClamping) {
  AudioEngine engine;
  Sound pop("sfx/pop.ogg", audio::kSampleOverPos, 3);
  SoundChannel channel(&pop);
  channel.setFrequency(1.5, false);
  // With false the number is a factor on the file's own rate: 1.5 x 22050 = 33075. With true,
  // below, it is hertz, and the fraction is cut off.
  EXPECT_EQ(attributesOf(channel).freq, 33075);
  channel.setFrequency(11025.9, true);
  EXPECT_EQ(attributesOf(channel).freq, 11025);
  channel.setVolume(0.5);
  EXPECT_EQ(attributesOf(channel).volume, 50);
  channel.setVolume(3.0);
  EXPECT_EQ(attributesOf(channel).volume, 100);
  channel.setPan(-0.25);
  EXPECT_EQ(attributesOf(channel).pan, -25);
  channel.setPan(-7.0);
  EXPECT_EQ(attributesOf(channel).pan, -100);

  struct PanRow {
    float x;
    int pan;
  };
  // 400 units from the centre is fully to one side, so 100 gives 100 / 400 = 0.25, a pan of 25,
  // and 2000 is clamped to 100.
  for (const PanRow& row :
       {PanRow{-400, -100}, {-200, -50}, {0, 0}, {100, 25}, {400, 100}, {2000, 100}, {-2000, -100}}) {
    channel.setPanFromX(row.x, 0, 0);
    EXPECT_EQ(attributesOf(channel).pan, row.pan) << row.x;
  }
}

TEST(SoundChannel, ASlideToZeroFadesOutAndStops) {
  AudioEngine engine;
  Sound hum("sfx/(ufoEngine).ogg", audio::kSampleOverPos | audio::kSampleLoop, 1);
  SoundChannel channel(&hum);
  channel.play();
  channel.slideVolume(0.1, 0.0);
  // A slide of 0.1 s lasts 2205 frames, so the channel must still be active one frame before that.
  audio::test::advance(2204);
  EXPECT_EQ(audio::channelIsActive(channel.channel), audio::Active::kPlaying);
  audio::test::advance(1);
  EXPECT_EQ(audio::channelIsActive(channel.channel), audio::Active::kStopped);

  SoundChannel other(&hum);
  other.play();
  other.slideVolume(0.1, 0.5);  // any other target only slides
  audio::test::advance(4000);
  EXPECT_EQ(attributesOf(other).volume, 50);
  EXPECT_EQ(audio::channelIsActive(other.channel), audio::Active::kPlaying);
  // 0.005 x 100 is below one step and becomes 0, so the choice to stop has to depend on the target
  // passed in, not on the converted volume.
  other.slideVolume(0.1, 0.005);  // a faint one too, though it comes to no volume step
  audio::test::advance(4000);
  EXPECT_EQ(attributesOf(other).volume, 0);
  EXPECT_EQ(audio::channelIsActive(other.channel), audio::Active::kPlaying);
  other.slideFrequency(2.0, 0.1);
  audio::test::advance(2205);
  EXPECT_EQ(attributesOf(other).freq, 44100);
}

TEST(SoundChannel, DestroyingItLetsTheSoundPlayOnAndNoSoundIsFatal) {
  AudioEngine engine;
  Sound hum("sfx/(ufoEngine).ogg", audio::kSampleOverPos | audio::kSampleLoop, 1);
  // Copied out because the object holding it is gone when the mixer is asked.
  audio::Handle handle;
  {
    SoundChannel channel(&hum);
    channel.play();
    handle = channel.channel;
  }
  audio::test::advance(100);
  EXPECT_EQ(audio::channelIsActive(handle), audio::Active::kPlaying);
  EXPECT_NE(fatalMessage([] { SoundChannel channel(nullptr); }).find("Statement: pSound!=NULL"),
            std::string::npos);
}
