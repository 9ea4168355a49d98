#include "engine/audio/SoundEmitter.h"

#include "engine/audio/Sound.h"
#include "engine/audio/SoundChannel.h"
#include "engine/net/NetRole.h"

SoundEmitter::~SoundEmitter() {
  // Its sound loops, so nothing would ever end it after the emitter: it fades out whether a role
  // is current or not (a role deletes its tree once it no longer is).
  stop(0.25);
}

void SoundEmitter::start(Sound* sound, float x, float y, float z, double frequencyOffset, double fadeIn) {
  NetRole* role = currentNetRole;
  if (role != nullptr && role->isServer) return;
  bool executesOnServer = role != nullptr && role->bExecutesOnServer;
  if (role != nullptr) role->bExecutesOnServer = false;
  stop(0.25);
  pChannel = new SoundChannel(sound);
  pChannel->setFrequency(1.0 + frequencyOffset, false);
  pChannel->setPanFromX(x, y, z);
  if (fadeIn > 0) {
    pChannel->setVolume(0.0);
    pChannel->slideVolume(fadeIn, 1.0);
  }
  pChannel->play();
  if (role != nullptr) role->bExecutesOnServer = executesOnServer;
}

void SoundEmitter::setPosition(float x, float y, float z) {
  if (pChannel != nullptr) pChannel->setPanFromX(x, y, z);
}

void SoundEmitter::stop(double seconds) {
  if (pChannel == nullptr) return;
  pChannel->slideVolume(seconds, 0.0);
  delete pChannel;
  pChannel = nullptr;
}

Sound* SoundEmitter::getSound() const {
  return pChannel != nullptr ? pChannel->pSound : nullptr;
}
