// A running engine with the data archive open and its audio on the null device at 22050 Hz, the
// rate of the effects, so that a frequency factor of 1 mixes every source frame as it is.
#pragma once

#include "engine/audio/KivAudio.h"
#include "engine/core/Config.h"
#include "engine/core/FileManager.h"
#include "engine/core/Kiv.h"
#include "platform/Ini.h"
#include "support/TestEngine.h"

class AudioEngine : public TestEngine {
 public:
  AudioEngine() {
    kiv->pFileManager->useWad(VQ4_DATA_ARCHIVE);
    plat::ini::writeString("KivAudio", "frequency", "22050", Config::path());
    delete kiv->pKivAudio;
    kiv->pKivAudio = new KivAudio();
  }
};
