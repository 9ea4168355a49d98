/*
 * Controls one playback slot of a Sound: rate, volume and pan are set or slid in the mixer, which
 * keeps the state. The channel handle stays 0 when the sound has no sample. The replay limit is
 * kept in the Sound, so its channels share it.
 */
#include "engine/audio/SoundChannel.h"

#include <algorithm>

#include "engine/audio/Sound.h"
#include "engine/core/DisplayField.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/TimeKeeper.h"

KIV_REGISTER_CLASS(SoundChannel, KivBase, Plain, nullptr);

namespace {

uint32_t milliseconds(double seconds) {
  return seconds > 0 ? static_cast<uint32_t>(seconds * 1000) : 0;
}

}  // namespace

SoundChannel::SoundChannel(Sound* sound) : pSound(sound) {
  KIV_ASSERT_AS(pSound != nullptr, "pSound!=NULL");
  if (pSound->pSample != 0) channel = plat::audio::sampleGetChannel(pSound->pSample);
}

// In attribute calls -1 leaves rate or volume unchanged; pan uses -101, because -1 is a valid pan.
void SoundChannel::setFrequency(double factor, bool absolute) {
  double freq = absolute ? factor : factor * pSound->info.freq;
  plat::audio::channelSetAttributes(channel, static_cast<int>(freq), -1, -101);
}

void SoundChannel::slideFrequency(double factor, double seconds) {
  int freq = static_cast<int>(factor * pSound->info.freq);
  plat::audio::channelSlideAttributes(channel, freq, -1, -101, milliseconds(seconds));
}

void SoundChannel::setVolume(double v) {
  plat::audio::channelSetAttributes(channel, -1, static_cast<int>(std::clamp(v, 0.0, 1.0) * 100), -101);
}

void SoundChannel::slideVolume(double seconds, double v) {
  // Only a slide to silence itself ends the channel; a faint one keeps it playing.
  int volume = v == 0.0 ? -2 : static_cast<int>(v * 100);
  plat::audio::channelSlideAttributes(channel, -1, volume, -101, milliseconds(seconds));
}

void SoundChannel::setPan(double p) {
  plat::audio::channelSetAttributes(channel, -1, -1, static_cast<int>(std::clamp(p, -1.0, 1.0) * 100));
}

// x is measured from the centre of the field: with a width of 800, x = 200 gives 0.5, and anything
// beyond 400 stays fully right.
void SoundChannel::setPanFromX(float x, float, float) {
  float half = displayField().fovWidth / 2;
  setPan(std::clamp(x / half, -1.0f, 1.0f));
}

void SoundChannel::play() {
  double now = kiv->pTimeKeeper->getTime();
  if (now < pSound->lastPlayTime + pSound->minReplayInterval) return;
  plat::audio::channelPlay(channel, false);
  pSound->lastPlayTime = now;
}

void SoundChannel::stop() {
  plat::audio::channelStop(channel);
}
