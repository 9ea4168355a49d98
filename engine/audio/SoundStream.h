// One piece of music, streamed from its Ogg file, which stays in memory for the stream's whole
// life. A resource, found by name; KivAudio keeps the one that plays as the current music.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/KivBase.h"
#include "platform/Audio.h"

class MemoryFile;

class SoundStream : public KivBase {
 public:
  // Flags: kSampleLoop for music that loops.
  SoundStream(const std::string& fileName, uint32_t flags);
  ~SoundStream() override;

  // From the start at full volume; a stream that plays already goes on, and one that is fading
  // out comes back to full volume instead of fading to silence.
  void play();
  void stop();
  void fadeOut(double seconds);  // then stops
  void setVolume(double v);      // 0..1
  bool isPlaying() const;

  std::unique_ptr<MemoryFile> file;
  plat::audio::Handle pStream = 0;  // 0 when muted
};
