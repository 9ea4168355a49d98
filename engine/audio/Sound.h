// One sound effect: an Ogg file decoded into a sample of the mixer when loaded, played on its
// own playback slots. A resource, found by name.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/KivBase.h"
#include "platform/Audio.h"

class Sound : public KivBase {
  KIV_DECLARE_CLASS()

 public:
  // Flags of the mixer's samples (kSampleOverPos, kSampleLoop); how many playbacks sound at once.
  Sound(const std::string& fileName, uint32_t flags, int maxPlaybacks);
  ~Sound() override;

  void play();
  // A factor of the file's own rate, or an absolute rate in Hz.
  void playWithFrequency(double factor, bool absolute);
  // At a frequency factor of 1 + min + r / 32768 x (max - min), r from the run-time generator.
  void playRandomPitch(double min, double max);
  // As playRandomPitch, panned from x.
  void playAt(float x, float y, float z, double min, double max);

  plat::audio::Handle pSample = 0;  // 0 when muted
  plat::audio::SampleInfo info = {};
  double lastPlayTime = 0.0;
  // A channel of this sound does not start again until this much time has passed.
  double minReplayInterval = 0.0;

 private:
  double randomFactor(double min, double max);
};
