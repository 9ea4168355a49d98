/*
 * Runs the audio service on the platform layer's null device and checks what it logs, which output
 * it settles on and which samples the mixer produces. Creating a TestEngine or AudioEngine starts
 * the service and makes it reachable as kiv->pKivAudio, so device lists and stderr capture have to
 * be set up before that. Tests that listen pull frames with audio::test::advance and compare them
 * with the decoded file. Tests of settings change the configuration file, then delete the service
 * and construct a new one, since the settings are picked up at construction.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/audio/KivAudio.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundStream.h"
#include "engine/core/Config.h"
#include "engine/core/Kiv.h"
#include "platform/Audio.h"
#include "platform/Ini.h"
#include "support/AudioEngine.h"
#include "support/FatalError.h"
#include "support/SoundCheck.h"
#include "support/TestEngine.h"

namespace audio = plat::audio;

namespace {

// The null device's outputs for one test; the usual single output again afterwards.
struct Outputs {
  // The numbers in failing are device numbers, not positions in names. The names are listed from 1
  // up and -1 is the default device, so {-1, 1} makes the default and the first named output fail.
  Outputs(const std::vector<std::string>& names, const std::set<int>& failing) {
    audio::test::setDevices(names, failing);
  }
  // The device list is shared by all tests, so it has to be put back or the next test would start
  // with these failures. The tests declare this object before the engine, so it is destroyed after
  // the engine is gone.
  ~Outputs() { audio::test::setDevices({"Null output"}, {}); }
};

// The lines, in this order, from the start of the audio service's part of the log.
void expectInOrder(const std::string& log, const std::vector<std::string>& lines) {
  size_t at = log.find("KivAudio::KivAudio(): Starting...");
  // ASSERT_NE returns from this helper only; the calling test carries on after a failure here.
  ASSERT_NE(at, std::string::npos);
  for (const std::string& line : lines) {
    // The prefix and the line end make this match the end of a log line as well as its start, so
    // "Started." cannot be found inside a longer message.
    size_t found = log.find("KivAudio::KivAudio(): " + line + "\r\n", at);
    EXPECT_NE(found, std::string::npos) << line;
    // The next search begins at the line just found, not behind it, so listing the same line twice
    // would match one log line twice. A line that is absent leaves the position alone, and the
    // lines after it are still checked.
    if (found != std::string::npos) at = found;
  }
}

// Reads the file rather than the service, so it shows what was stored. The default "<missing>"
// tells an absent key from an empty or ordinary value.
std::string audioKey(const char* key) {
  return plat::ini::getString("KivAudio", key, "<missing>", 255, Config::path());
}

}  // namespace

TEST(KivAudio, StartUpOpensTheDefaultOutputAndDescribesIt) {
  TestEngine engine;
  EXPECT_FALSE(kiv->pKivAudio->bMuted);
  EXPECT_EQ(audioKey("bMute"), "No");
  EXPECT_EQ(audioKey("frequency"), "44100");
  EXPECT_EQ(audioKey("channels"), "32");
  expectInOrder(
      engine.readFile("VQ4Yorn.log"),
      {"Using BASS version 01000200", "Available audio devices: ", "-1.  (default device)", "0.  No sound",
       "1.  Null output", "Creating audio: 44100 Hz.", "Attempting to initialize device -1...", "...success!",
       "\tinfo.flags: DSCAPS_CONTINUOUSRATE DSCAPS_SECONDARYMONO DSCAPS_SECONDARYSTEREO "
       "DSCAPS_SECONDARY16BIT",
       "\tinfo.hwsize: 0", "\tinfo.maxrate: 100000", "\tinfo.eax: false", "\tinfo.speakers: 2",
       "\tinfo.driver: Null output", "Started."});
}

TEST(KivAudio, AFailedDefaultDeviceFallsBackToTheNextOutput) {
  // With -1 and 1 failing, the attempts have to run -1, 1, 2 and end at "Second".
  Outputs outputs({"First", "Second"}, {-1, 1});
  TestEngine engine;
  EXPECT_FALSE(kiv->pKivAudio->bMuted);
  expectInOrder(
      engine.readFile("VQ4Yorn.log"),
      {"1.  First", "2.  Second", "Attempting to initialize device -1...",
       "... failed with 'BASS_ERROR_DEVICE'", "Attempting to initialize device 1...",
       "... failed with 'BASS_ERROR_DEVICE'", "Attempting to initialize device 2...", "...success!"});
}

TEST(KivAudio, WithoutAnyDeviceTheGameRunsSilentWithOneWarning) {
  Outputs outputs({"First"}, {-1, 1});
  // The warning is printed while the service starts, so the capture has to begin before the engine
  // exists.
  testing::internal::CaptureStderr();
  TestEngine engine;
  std::string shown = testing::internal::GetCapturedStderr();
  // The whole captured text is compared, so a repeated warning would fail here too.
  EXPECT_EQ(shown, "Error: Could not initialize any audio devices. Continuing without sound.\n");
  EXPECT_TRUE(kiv->pKivAudio->bMuted);
  std::string log = engine.readFile("VQ4Yorn.log");
  expectInOrder(log, {"Attempting to initialize device 1...", "... failed with 'BASS_ERROR_DEVICE'",
                      "Could not initialize any audio devices. Continuing without sound.",
                      "Attempting to initialize device 0 (mute)...", "\tinfo.driver: No sound", "Started."});
  // The fallback is logged as "device 0 (mute)...". The text without "(mute)" would mean that the
  // search for a working output had tried the silent device like an ordinary one.
  EXPECT_EQ(log.find("Attempting to initialize device 0..."), std::string::npos);

  // Sounds and music still exist, so their names resolve, but nothing is loaded or played.
  kiv->pFileManager->useWad(VQ4_DATA_ARCHIVE);
  Sound pop("sfx/pop.ogg", audio::kSampleOverPos, 3);
  SoundStream music("sfx/(ufoEngine).ogg", audio::kSampleLoop);
  // A handle of 0 marks a sound without data; the play calls below have to cope with it.
  EXPECT_EQ(pop.pSample, 0u);
  EXPECT_EQ(music.pStream, 0u);
  pop.play();
  kiv->pKivAudio->playMusic(&music);
  EXPECT_FALSE(music.isPlaying());
}

TEST(KivAudio, MutedByTheConfigurationItLoadsNothingAndWarnsOfNothing) {
  TestEngine engine;
  plat::ini::writeString("KivAudio", "bMute", "Yes", Config::path());
  // From here to the assignment below the pointer dangles, so nothing in between may use the audio
  // service.
  delete kiv->pKivAudio;
  testing::internal::CaptureStderr();
  kiv->pKivAudio = new KivAudio();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(kiv->pKivAudio->bMuted);
  std::string log = engine.readFile("VQ4Yorn.log");
  // The log now holds two starts. The first one was not muted and did write "Creating audio", so
  // the checks have to begin at the last start.
  size_t second = log.rfind("KivAudio::KivAudio(): Starting...");
  EXPECT_NE(log.find("KivAudio::KivAudio(): Sound has been muted.\r\n", second), std::string::npos);
  EXPECT_EQ(log.find("Creating audio", second), std::string::npos);
  EXPECT_NE(log.find("KivAudio::KivAudio(): Attempting to initialize device 0 (mute)...", second),
            std::string::npos);

  kiv->pFileManager->useWad(VQ4_DATA_ARCHIVE);
  Sound pop("sfx/pop.ogg", audio::kSampleOverPos, 3);
  SoundStream music("sfx/(ufoEngine).ogg", audio::kSampleLoop);
  // The earlier copy of the log was taken before the two sounds were made, so it is read again.
  // The line announcing the file appears even when muted, while those that follow a real load must
  // be absent.
  log = engine.readFile("VQ4Yorn.log");
  EXPECT_NE(log.find("Sound::Sound(): Loading sound file 'sfx/pop.ogg'."), std::string::npos);
  // Searching the whole log works here because the first start wrote "44100 Hz." without ", mono".
  EXPECT_EQ(log.find("Hz, mono."), std::string::npos);
  EXPECT_EQ(log.find("Creating stream for"), std::string::npos);
}

TEST(KivAudio, EveryCodeOfTheMixerHasItsNameAndAnyOtherIsFatal) {
  TestEngine engine;
  EXPECT_STREQ(KivAudio::getBASSErrorString(0), "BASS_OK");
  EXPECT_STREQ(KivAudio::getBASSErrorString(static_cast<int>(audio::Err::kNoChan)), "BASS_ERROR_NOCHAN");
  EXPECT_STREQ(KivAudio::getBASSErrorString(static_cast<int>(audio::Err::kSpeaker)), "BASS_ERROR_SPEAKER");
  EXPECT_STREQ(KivAudio::getBASSErrorString(-1), "BASS_ERROR_UNKNOWN");
  std::set<std::string> names;
  // Starts at -1 so that the unknown error counts as well. The set keeps a repeated name once, so
  // two codes sharing a name would show in the size.
  for (int code = -1; code <= static_cast<int>(audio::Err::kSpeaker); ++code)
    names.insert(KivAudio::getBASSErrorString(code));
  EXPECT_EQ(names.size(), 34u);  // one name each
  std::string message = fatalMessage([] { KivAudio::getBASSErrorString(1000); });
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. It
  // stops before the line number, which changes whenever the source is edited. The code 1000 is
  // 3e8 in hexadecimal, padded to eight digits.
  EXPECT_EQ(
      message.rfind("Error: Unknown BASS error: 000003e8\n Function: KivAudio::getBASSErrorString()\n File: "
                    "engine\\KivAudio\n Line: ",
                    0),
      0u)
      << message;
}

TEST(KivAudio, TheMusicIsOneStreamThatPlaysFromItsStartAndFades) {
  AudioEngine engine;
  KivAudio* audio = kiv->pKivAudio;
  Decoded hum = decodeOgg("sfx/(ufoEngine).ogg");
  SoundStream first("sfx/(ufoEngine).ogg", audio::kSampleLoop);
  SoundStream second("sfx/(lightningMiss).ogg", audio::kSampleLoop);

  audio->fadeMusic(1.0);  // no music: nothing happens
  EXPECT_EQ(audio->pCurrentMusic, nullptr);
  audio->playMusic(&first);
  audio::test::advance(5000);
  audio->playMusic(&first);  // the same stream again: from its start
  // 5000 frames were already played, so matching the file from frame 0 proves that the stream was
  // rewound.
  EXPECT_LT(worstDifference(audio::test::advance(1000), hum, 0, 1000, 1, 1.0, 1.0, false), 1e-6);
  audio->playMusic(&second);  // another: the first stops at once
  EXPECT_FALSE(first.isPlaying());
  EXPECT_TRUE(second.isPlaying());
  EXPECT_EQ(audio->pCurrentMusic, &second);

  audio->fadeMusic(0.5);  // forgotten at once, silent after half a second
  EXPECT_EQ(audio->pCurrentMusic, nullptr);
  // The mixer runs at 22050 frames per second here, so half a second is 11025 frames: after 11024
  // the stream is still active, and one more frame ends it.
  audio::test::advance(11024);
  EXPECT_TRUE(second.isPlaying());
  audio::test::advance(1);
  EXPECT_FALSE(second.isPlaying());

  audio->playMusic(&first);
  audio->stopMusic();
  EXPECT_FALSE(first.isPlaying());
  EXPECT_EQ(audio->pCurrentMusic, nullptr);
}

TEST(KivAudio, GlobalVolumesScaleSoundsAndMusicApart) {
  AudioEngine engine;
  Decoded hum = decodeOgg("sfx/(ufoEngine).ogg");
  SoundStream music("sfx/(ufoEngine).ogg", audio::kSampleLoop);
  // The same file serves as stream and as sample, so both are compared with the same decoded data
  // and differ only in the factor, 0.5 for music and 0.25 for samples.
  Sound effect("sfx/(ufoEngine).ogg", audio::kSampleLoop, 1);
  kiv->pKivAudio->setMusicVolume(0.5);
  kiv->pKivAudio->setSampleVolume(0.25);
  kiv->pKivAudio->playMusic(&music);
  EXPECT_LT(worstDifference(audio::test::advance(1000), hum, 0, 1000, 1, 0.5, 0.5, false), 1e-6);
  // Without this the next frames would contain the music as well as the effect.
  kiv->pKivAudio->stopMusic();
  effect.play();
  EXPECT_LT(worstDifference(audio::test::advance(1000), hum, 0, 1000, 1, 0.25, 0.25, false), 1e-6);
}

TEST(KivAudio, LosingTheFocusPausesTheSoundAndRegainingItGoesOn) {
  AudioEngine engine;
  Decoded hum = decodeOgg("sfx/(ufoEngine).ogg");
  Sound effect("sfx/(ufoEngine).ogg", audio::kSampleLoop, 1);
  effect.play();
  audio::test::advance(300);
  kiv->onFocusLost();
  EXPECT_EQ(loudness(audio::test::advance(2000), 0, 2000), 0.0);
  kiv->onFocusGained();
  // The comparison goes on at frame 300, where the sound was paused: the 2000 silent frames must
  // not have moved it forward.
  EXPECT_LT(worstDifference(audio::test::advance(300), hum, 300, 300, 1, 1.0, 1.0, false), 1e-6);

  kiv->pKivAudio->restart();  // every playing channel stops
  EXPECT_EQ(loudness(audio::test::advance(300), 0, 300), 0.0);
}

TEST(KivAudio, ChoosingTheOutputFrequencyTakesEffectAtTheNextStart) {
  TestEngine engine;
  kiv->pKivAudio->saveSettings(22050);
  EXPECT_EQ(audioKey("frequency"), "22050");
  // The running service keeps its rate, so a second one is made. The first start logged the
  // default 44100 Hz, so the line looked for can come only from the new one.
  delete kiv->pKivAudio;
  kiv->pKivAudio = new KivAudio();
  EXPECT_NE(engine.readFile("VQ4Yorn.log").find("KivAudio::KivAudio(): Creating audio: 22050 Hz."),
            std::string::npos);
}
