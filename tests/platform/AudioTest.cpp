/*
 * Checks the audio player by the numbers: a test loads a sound, plays it, has the mixer produce an
 * exact count of frames and compares them with the same file decoded separately. Time moves by the
 * frames asked of `audio::test::advance`, so a test can stop one frame before a sound ends and
 * then step over the end. Samples hand out channels from a limited number of slots, while a stream
 * is played through its own handle. Failures show as a zero handle or false, with the reason in
 * `errorGetCode`, which is read straight after the call concerned.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>

#include "engine/core/MemoryFile.h"
#include "platform/Audio.h"
#include "support/AudioEngine.h"
#include "support/SoundCheck.h"

namespace audio = plat::audio;
using audio::Active;
using audio::Err;
using audio::Handle;

namespace {

class AudioTest : public testing::Test {
 protected:
  // `f` ends when this returns, so the sample must not need that object afterwards. The stream
  // tests instead keep their MemoryFile in scope until `streamFree`.
  static Handle load(const std::string& file, int playbacks, uint32_t flags) {
    MemoryFile f(file);
    return audio::sampleLoad(f.pData.get(), f.size, playbacks, flags);
  }

  // With no slot to give, `sampleGetChannel` returns 0 and so does this, since the result of
  // `channelPlay` is not looked at. A test that depends on the channel has to check for 0 itself.
  static Handle start(Handle sample) {
    Handle channel = audio::sampleGetChannel(sample);
    audio::channelPlay(channel, false);
    return channel;
  }

  static bool playing(Handle channel) { return audio::channelIsActive(channel) == Active::kPlaying; }

  // Linux keeps one entry per thread of the process in this folder, so the number of entries is
  // the number of threads.
  static long threads() {
    return std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                         std::filesystem::directory_iterator());
  }

  // gtest builds a new fixture for each test, so the engine is up before the body starts and is
  // torn down after it.
  AudioEngine engine;
};

}  // namespace

TEST_F(AudioTest, APlayedSoundIsInTheMixAtItsVolumeAndPan) {
  Decoded pop = decodeOgg("sfx/pop.ogg");
  // Frame n of the mix can be compared with frame n of the file only while the file has the
  // mixer's rate.
  ASSERT_TRUE(pop.rate == 22050 && pop.channels == 1);
  Handle sample = load("sfx/pop.ogg", 2, audio::kSampleOverPos);
  audio::SampleInfo info;
  ASSERT_TRUE(audio::sampleGetInfo(sample, &info));
  EXPECT_EQ(info.freq, 22050u);
  EXPECT_EQ(info.length, pop.frames());

  audio::setGlobalVolumes(-1, 80, -1);
  Handle channel = audio::sampleGetChannel(sample);
  ASSERT_TRUE(audio::channelSetAttributes(channel, -1, 50, 50));  // half volume, half to the right
  audio::channelPlay(channel, false);
  // The 50 frames past the end show that the channel falls silent by itself. The expected gains
  // are 0.5 x 0.8 = 0.4 on the right and half of that, 0.2, on the left.
  std::vector<float> mix = audio::test::advance(static_cast<uint32_t>(pop.frames()) + 50);
  // The right side at volume x global volume; the left side loses half of that to the pan.
  EXPECT_LT(worstDifference(mix, pop, 0, pop.frames(), 1, 0.5 * 0.8 * 0.5, 0.5 * 0.8, false), 1e-6);
  EXPECT_GT(loudness(mix, 0, pop.frames()), 0.01);
  EXPECT_EQ(loudness(mix, pop.frames(), 50), 0.0);
  EXPECT_FALSE(playing(channel));
}

TEST_F(AudioTest, AFrequencyFactorOfTwoEndsTheSoundInHalfTheFrames) {
  Decoded pop = decodeOgg("sfx/pop.ogg");
  Handle channel = audio::sampleGetChannel(load("sfx/pop.ogg", 2, audio::kSampleOverPos));
  audio::channelSetAttributes(channel, 2 * 22050, -1, -101);
  audio::channelPlay(channel, false);
  // Rounded up, because an odd last frame still takes a frame of the mix: 5 source frames at
  // double speed are read as 0, 2 and 4, which makes 3.
  auto half = static_cast<uint32_t>((pop.frames() + 1) / 2);
  std::vector<float> mix = audio::test::advance(half - 1);
  EXPECT_TRUE(playing(channel));
  EXPECT_LT(worstDifference(mix, pop, 0, half - 1, 2, 1.0, 1.0, false), 1e-6);  // every second frame
  audio::test::advance(1);
  EXPECT_FALSE(playing(channel));
}

TEST_F(AudioTest, AFadeToMinusTwoReachesSilenceAndFreesTheSlot) {
  Handle sample = load("sfx/(ufoEngine).ogg", 1, audio::kSampleLoop);  // one slot, no override
  Handle channel = start(sample);
  audio::test::advance(100);
  EXPECT_EQ(audio::sampleGetChannel(sample), 0u);
  EXPECT_EQ(audio::errorGetCode(), Err::kNoChan);

  ASSERT_TRUE(audio::channelSlideAttributes(channel, -1, -2, -101, 100));  // 2205 frames at 22050 Hz
  EXPECT_TRUE(audio::channelIsSliding(channel));
  // One frame short of the fade's 2205, so the channel must still count as playing; the single
  // frame after it completes the fade.
  std::vector<float> mix = audio::test::advance(2204);
  EXPECT_TRUE(playing(channel));
  EXPECT_LT(loudness(mix, 2004, 200), loudness(mix, 0, 200) * 0.2);
  audio::test::advance(1);
  EXPECT_FALSE(playing(channel));
  EXPECT_FALSE(audio::channelIsSliding(channel));
  EXPECT_EQ(loudness(audio::test::advance(100), 0, 100), 0.0);
  EXPECT_NE(audio::sampleGetChannel(sample), 0u);
}

TEST_F(AudioTest, TheOverrideTakesTheLongestPlayingChannel) {
  Handle sample = load("sfx/(ufoEngine).ogg", 2, audio::kSampleOverPos | audio::kSampleLoop);
  Handle first = start(sample);
  audio::test::advance(300);
  Handle second = start(sample);
  audio::test::advance(100);
  // Both slots are taken here: the first channel has played 400 frames and the second 100, so the
  // first gives way.
  Handle third = start(sample);
  ASSERT_NE(third, 0u);
  // Asking about the lost handle is what sets the error read next, so no other call may come
  // between the two.
  EXPECT_FALSE(playing(first));
  EXPECT_EQ(audio::errorGetCode(), Err::kHandle);  // its handle no longer answers
  EXPECT_TRUE(playing(second));
  EXPECT_TRUE(playing(third));
  audio::test::advance(50);
  start(sample);  // now the second has played longest
  EXPECT_FALSE(playing(second));
  EXPECT_TRUE(playing(third));
}

TEST_F(AudioTest, AStreamLoopsWithoutAGapAndPlaysOnWhileNoFrameRuns) {
  Decoded loop = decodeOgg("sfx/(ufoEngine).ogg");
  ASSERT_EQ(loop.rate, 22050);
  MemoryFile bytes("sfx/(ufoEngine).ogg");
  Handle stream = audio::streamCreate(bytes.pData.get(), bytes.size, audio::kSampleLoop);
  ASSERT_NE(stream, 0u);
  audio::channelPlay(stream, true);
  // Three seams, and six times the second that the stream decodes ahead of the mix, with nothing
  // else running meanwhile.
  auto frames = static_cast<uint32_t>(loop.frames() * 3 + 100);
  std::vector<float> mix = audio::test::advance(frames);
  EXPECT_LT(worstDifference(mix, loop, 0, frames, 1, 1.0, 1.0, true), 1e-6);
  EXPECT_TRUE(playing(stream));
  audio::streamFree(stream);
}

// What the null device mixes is decoded on the mixing thread itself: no other thread runs the
// player's code meanwhile, so a run under test does the same work every time.
TEST_F(AudioTest, TheNullDeviceDecodesAStreamWithoutAThreadOfItsOwn) {
  Decoded pop = decodeOgg("sfx/pop.ogg");
  MemoryFile bytes("sfx/pop.ogg");
  // Counted with the engine already running, so only threads that the stream adds can change the
  // number.
  const long before = threads();
  Handle stream = audio::streamCreate(bytes.pData.get(), bytes.size, 0);
  audio::channelPlay(stream, true);
  std::vector<float> mix = audio::test::advance(200);
  EXPECT_LT(worstDifference(mix, pop, 0, 200, 1, 1.0, 1.0, false), 1e-6);
  EXPECT_EQ(threads(), before);
  audio::streamFree(stream);
}

TEST_F(AudioTest, AStreamWithoutLoopEndsAfterItsLastFrameAndRestartsFromItsStart) {
  Decoded pop = decodeOgg("sfx/pop.ogg");
  MemoryFile bytes("sfx/pop.ogg");
  Handle stream = audio::streamCreate(bytes.pData.get(), bytes.size, 0);
  audio::channelPlay(stream, true);
  // Stops one frame before the end, so that the next single frame pins down exactly where the
  // stream finishes.
  std::vector<float> mix = audio::test::advance(static_cast<uint32_t>(pop.frames()) - 1);
  EXPECT_TRUE(playing(stream));
  audio::test::advance(1);
  EXPECT_FALSE(playing(stream));
  audio::channelPlay(stream, true);
  mix = audio::test::advance(100);
  EXPECT_LT(worstDifference(mix, pop, 0, 100, 1, 1.0, 1.0, false), 1e-6);
  audio::streamFree(stream);
}

TEST_F(AudioTest, PauseFreezesTheMixAndStopEndsEveryChannel) {
  Decoded loop = decodeOgg("sfx/(ufoEngine).ogg");
  Handle channel = start(load("sfx/(ufoEngine).ogg", 1, audio::kSampleLoop));
  audio::test::advance(100);
  audio::pause();
  EXPECT_EQ(loudness(audio::test::advance(500), 0, 500), 0.0);
  audio::start();
  // The 500 frames asked for during the pause must not move the channel: it goes on at source
  // frame 100, not 600.
  std::vector<float> mix = audio::test::advance(100);
  EXPECT_LT(worstDifference(mix, loop, 100, 100, 1, 1.0, 1.0, false), 1e-6);  // on from where it stood
  audio::stop();
  EXPECT_FALSE(playing(channel));
  // The mixer has to run again for the silence to mean anything, as a paused one is silent even
  // with a live channel.
  audio::start();
  EXPECT_EQ(loudness(audio::test::advance(100), 0, 100), 0.0);
}

TEST_F(AudioTest, FailedCallsReportTheirCodeAndChangeNothing) {
  EXPECT_FALSE(audio::init(-1, 22050, 0, nullptr));
  EXPECT_EQ(audio::errorGetCode(), Err::kAlready);

  const char notOgg[] = "RIFF....WAVEfmt ";
  EXPECT_EQ(audio::sampleLoad(notOgg, sizeof notOgg, 1, 0), 0u);
  EXPECT_EQ(audio::errorGetCode(), Err::kFileForm);
  EXPECT_EQ(audio::streamCreate(notOgg, sizeof notOgg, 0), 0u);
  EXPECT_EQ(audio::errorGetCode(), Err::kFileForm);

  Handle channel = audio::sampleGetChannel(load("sfx/pop.ogg", 1, 0));
  // The volume of 20 would be valid alone, yet it must not be applied when the frequency is
  // refused; the values read back are still 22050 and 100.
  EXPECT_FALSE(audio::channelSetAttributes(channel, 50, 20, 0));  // below 100 Hz: nothing is set
  EXPECT_EQ(audio::errorGetCode(), Err::kIllParam);
  int freq = 0, volume = 0;
  audio::channelGetAttributes(channel, &freq, &volume, nullptr);
  EXPECT_EQ(freq, 22050);
  EXPECT_EQ(volume, 100);

  EXPECT_FALSE(audio::channelPlay(channel + 1000, false));
  EXPECT_EQ(audio::errorGetCode(), Err::kHandle);
  // The fixture's engine is still to be torn down after this, so its teardown has to cope with a
  // player that is already freed.
  audio::free();
  EXPECT_FALSE(audio::pause());
  EXPECT_EQ(audio::errorGetCode(), Err::kInit);
}
