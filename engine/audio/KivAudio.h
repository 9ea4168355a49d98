// The audio service: opens an output device at start-up (the system's default, then each output
// in turn, else the silent device with a warning), holds the global volumes and the one music
// stream that plays. Sounds are played only where the current role is not the server.
#pragma once

#include <string>

#include "engine/core/ErrorManager.h"
#include "engine/core/RuntimeClass.h"
#include "platform/Audio.h"

class SoundStream;

class KivAudio : public RuntimeObject {
  KIV_DECLARE_CLASS()

 public:
  KivAudio();
  ~KivAudio() override;

  void update();
  void setSampleVolume(double v);  // 0..1
  void setMusicVolume(double v);   // music and streams, 0..1
  // The output frequency of the next start.
  void saveSettings(int frequency);
  // Stops the current music and plays the stream from its start; null only stops.
  void playMusic(SoundStream* stream);
  void stopMusic();
  // Fades the current music out over the time and forgets it.
  void fadeMusic(double seconds);
  // Every playing channel stops.
  void restart();

  // The name of a mixer error code; any other code is fatal.
  static const char* getBASSErrorString(int code);

  bool bMuted = false;                   // no usable device, or muted by the configuration: nothing is loaded
  SoundStream* pCurrentMusic = nullptr;  // not owned: the stream is a resource
};

// A mixer call that must succeed; the error names the mixer's last error code.
#define KIV_AUDIO_CHECK(succeeded, statementText)                                                           \
  do {                                                                                                      \
    if (!(succeeded))                                                                                       \
      kivdetail::failStatement(KivAudio::getBASSErrorString(static_cast<int>(plat::audio::errorGetCode())), \
                               statementText, KIV_FUNCTION, KIV_SOURCE, KIV_LINE);                          \
  } while (0)
