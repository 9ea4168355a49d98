/*
 * Loads a sound file into a mixer sample and plays it through short-lived SoundChannel objects.
 * Each play method builds a channel on the stack, sets pitch and pan where needed, then starts it;
 * the sound outlives that object. When muted, pSample stays 0.
 */
#include "engine/audio/Sound.h"

#include "engine/audio/KivAudio.h"
#include "engine/audio/SoundChannel.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/core/MemoryFile.h"
#include "platform/Sys.h"

KIV_REGISTER_CLASS(Sound, KivBase, Plain, nullptr);

Sound::Sound(const std::string& fileName, uint32_t flags, int maxPlaybacks) {
  // This copy of the file lives only as long as the constructor, since the sample is decoded at
  // load; SoundStream has to keep its file.
  MemoryFile f(fileName);
  KIV_LOG("Loading sound file '%s'.", fileName.c_str());
  if (kiv->pKivAudio->bMuted) return;
  pSample = plat::audio::sampleLoad(f.pData.get(), f.size, maxPlaybacks, flags | plat::audio::kSampleVam);
  KIV_AUDIO_CHECK(
      pSample != 0,
      "pSample=BASS_SampleLoad( true, f.pData, 0, f.size, maxPlaybacks, flags | BASS_SAMPLE_VAM )");
  KIV_AUDIO_CHECK(plat::audio::sampleGetInfo(pSample, &info), "BASS_SampleGetInfo(pSample,&info)");
  KIV_LOG("\t%d Hz, %s.", static_cast<int>(info.freq), info.channels == 1 ? "mono" : "stereo");
}

Sound::~Sound() {
  if (pSample != 0) plat::audio::sampleFree(pSample);
}

void Sound::play() {
  SoundChannel(this).play();
}

void Sound::playWithFrequency(double factor, bool absolute) {
  SoundChannel channel(this);
  channel.setFrequency(factor, absolute);
  channel.play();
}

// With min -0.1, max 0.1 and r 16384 the factor is 1 - 0.1 + 0.5 x 0.2 = 1.0.
double Sound::randomFactor(double min, double max) {
  int r = plat::sys::crtRand();
  return 1.0 + min + (r / 32768.0) * (max - min);
}

void Sound::playRandomPitch(double min, double max) {
  SoundChannel channel(this);
  channel.setFrequency(randomFactor(min, max), false);
  channel.play();
}

void Sound::playAt(float x, float y, float z, double min, double max) {
  SoundChannel channel(this);
  channel.setFrequency(randomFactor(min, max), false);
  channel.setPanFromX(x, y, z);
  channel.play();
}
