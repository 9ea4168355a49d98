// One playing instance of a Sound, on a playback slot of its sample. Destroying it does not stop
// the sound: a started sound plays to its end.
#pragma once

#include "engine/core/KivBase.h"
#include "platform/Audio.h"

class Sound;

class SoundChannel : public KivBase {
  KIV_DECLARE_CLASS()

 public:
  explicit SoundChannel(Sound* sound);

  // A factor of the sound's own rate, or an absolute rate in Hz.
  void setFrequency(double factor, bool absolute);
  void slideFrequency(double factor, double seconds);
  void setVolume(double v);  // 0..1
  // A slide to 0 fades out and stops the channel.
  void slideVolume(double seconds, double v);
  void setPan(double p);  // -1 left .. 1 right
  // Pans from the position across the field: its left edge fully left, its right edge fully right.
  void setPanFromX(float x, float y, float z);
  // Starts the channel unless the sound started less than its minimum replay interval ago;
  // a channel that plays already goes on where it is.
  void play();
  void stop();

  Sound* pSound;
  plat::audio::Handle channel = 0;
};
