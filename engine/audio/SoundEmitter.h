// Keeps one channel for a looping or positioned sound of a game object: starting a new sound
// fades the old one out; a stopped emitter is silent, and so is one that is gone.
#pragma once

#include "engine/core/KivBase.h"

class Sound;
class SoundChannel;

class SoundEmitter : public KivBase {
 public:
  ~SoundEmitter() override;

  // Only where the current role is not the server: the sound at a frequency factor of
  // 1 + offset, panned from x, faded in over the time when it is above 0.
  void start(Sound* sound, float x, float y, float z, double frequencyOffset, double fadeIn);
  void setPosition(float x, float y, float z);
  // Fades the channel out over the time and lets it go.
  void stop(double seconds);
  Sound* getSound() const;

  SoundChannel* pChannel = nullptr;  // owned; null when silent
};
