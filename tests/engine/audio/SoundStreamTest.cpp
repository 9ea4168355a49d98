/*
 * Checks how SoundStream::play() treats a stream that is stopped, playing or fading, and how a
 * stream and the audio service's current music stay in step. A stopped stream starts at frame 0 at
 * full volume, while a sounding one continues from its position. Each check compares the mixer's
 * next frames with the decoded file from the expected position.
 */
#include <gtest/gtest.h>

#include "engine/audio/KivAudio.h"
#include "engine/audio/SoundStream.h"
#include "platform/Audio.h"
#include "support/AudioEngine.h"
#include "support/FatalError.h"
#include "support/SoundCheck.h"

namespace audio = plat::audio;

TEST(SoundStream, PlayingOnePlayingAlreadyGoesOnWhereItIs) {
  AudioEngine engine;
  Decoded hum = decodeOgg("sfx/(ufoEngine).ogg");
  SoundStream stream("sfx/(ufoEngine).ogg", audio::kSampleLoop);
  EXPECT_NE(engine.readFile("VQ4Yorn.log")
                .find("SoundStream::SoundStream(): Creating stream for 'sfx/(ufoEngine).ogg'."),
            std::string::npos);
  stream.setVolume(0.3);
  stream.play();  // from the start at full volume
  EXPECT_TRUE(stream.isPlaying());
  EXPECT_LT(worstDifference(audio::test::advance(1000), hum, 0, 1000, 1, 1.0, 1.0, false), 1e-6);
  stream.setVolume(0.5);
  stream.play();
  // 1000 frames were consumed before, so the match has to start at frame 1000. The volume of 0.5
  // set during playback stays too, unlike the 0.3 set before the first start.
  EXPECT_LT(worstDifference(audio::test::advance(1000), hum, 1000, 1000, 1, 0.5, 0.5, false), 1e-6);
  stream.stop();
  EXPECT_FALSE(stream.isPlaying());
}

TEST(SoundStream, PlayingOneThatFadesOutBringsItBackToFullVolume) {
  AudioEngine engine;
  Decoded hum = decodeOgg("sfx/(ufoEngine).ogg");
  SoundStream stream("sfx/(ufoEngine).ogg", audio::kSampleLoop);
  // The session screen fades the menu music out and plays it again before the fade is over.
  kiv->pKivAudio->playMusic(&stream);
  kiv->pKivAudio->fadeMusic(1.0);
  audio::test::advance(11025);
  // fadeMusic() has already cleared pCurrentMusic, so the service does not see this as a restart
  // of the same music. The stream goes on at frame 11025 instead of at 0.
  kiv->pKivAudio->playMusic(&stream);
  // 44100 frames reach well past the end of the one-second fade, so a stop still pending from it
  // would show.
  std::vector<float> mix = audio::test::advance(44100);
  EXPECT_TRUE(stream.isPlaying());
  EXPECT_LT(worstDifference(mix, hum, 11025, 44100, 1, 1.0, 1.0, true), 1e-6);
}

TEST(SoundStream, AFileThatIsNoSoundIsFatalAndAGoneStreamIsNoLongerTheMusic) {
  AudioEngine engine;
  EXPECT_EQ(
      fatalMessage([] { SoundStream("gfx/coin.tga", 0); })
          .rfind("Error: BASS_ERROR_FILEFORM\n Statement: pStream=BASS_StreamCreateFile( true, f.pData, 0, "
                 "f.size, flags)\n Function: SoundStream::SoundStream()\n File: engine\\SoundStream\n",
                 0),
      0u);
  auto* stream = new SoundStream("sfx/(ufoEngine).ogg", audio::kSampleLoop);
  kiv->pKivAudio->playMusic(stream);
  delete stream;
  EXPECT_EQ(kiv->pKivAudio->pCurrentMusic, nullptr);
  // Would reach the deleted stream if its destructor had not cleared pCurrentMusic.
  kiv->pKivAudio->stopMusic();
}
