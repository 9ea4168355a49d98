/*
 * Plays a long piece by decoding it from a file held in memory. The file is read before the mute
 * check, and pStream stays 0 when muted. KivAudio decides which stream is current and calls play,
 * stop and fadeOut.
 */
#include "engine/audio/SoundStream.h"

#include <algorithm>

#include "engine/audio/KivAudio.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/core/MemoryFile.h"

SoundStream::SoundStream(const std::string& fileName, uint32_t flags)
    : file(std::make_unique<MemoryFile>(fileName)) {
  if (kiv->pKivAudio->bMuted) return;
  KIV_LOG("Creating stream for '%s'.", fileName.c_str());
  pStream = plat::audio::streamCreate(file->pData.get(), file->size, flags);
  KIV_AUDIO_CHECK(pStream != 0, "pStream=BASS_StreamCreateFile( true, f.pData, 0, f.size, flags)");
}

// Clears the service's pointer so that it never refers to a deleted stream; the null checks cover
// a service that is already gone.
SoundStream::~SoundStream() {
  if (kiv != nullptr && kiv->pKivAudio != nullptr && kiv->pKivAudio->pCurrentMusic == this)
    kiv->pKivAudio->pCurrentMusic = nullptr;
  // The decoder reads the file: it goes first.
  if (pStream != 0) plat::audio::streamFree(pStream);
}

// A stream that is sliding is taken to be fading out, and setting the volume replaces the fade.
void SoundStream::play() {
  if (isPlaying()) {
    if (plat::audio::channelIsSliding(pStream)) setVolume(1.0);
    return;
  }
  setVolume(1.0);
  plat::audio::channelPlay(pStream, true);
}

void SoundStream::stop() {
  plat::audio::channelStop(pStream);
}

// The target -2 slides to silence and then ends the channel.
void SoundStream::fadeOut(double seconds) {
  auto ms = seconds > 0 ? static_cast<uint32_t>(seconds * 1000) : 0;
  plat::audio::channelSlideAttributes(pStream, -1, -2, -101, ms);
}

void SoundStream::setVolume(double v) {
  plat::audio::channelSetAttributes(pStream, -1, static_cast<int>(std::clamp(v, 0.0, 1.0) * 100), -101);
}

bool SoundStream::isPlaying() const {
  return plat::audio::channelIsActive(pStream) == plat::audio::Active::kPlaying;
}
