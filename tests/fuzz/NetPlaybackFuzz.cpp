// The recording reader on any bytes: the input is a whole recording, replayed record by record into
// a playback client until it ends.
#include <fstream>
#include <string>

#include "engine/core/Kiv.h"
#include "engine/input/KivInput.h"
#include "engine/net/Client.h"
#include "fuzz/FuzzEngine.h"
#include "fuzz/NetFuzzSeeds.h"
#include "platform/Sys.h"

namespace {

void writeSeeds(const std::string& folder) {
  std::vector<uint8_t> recording = recordedSession();
  writeSeed(folder, "session", recording);
  writeSeed(folder, "header", std::vector<uint8_t>(recording.begin(), recording.begin() + 52));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  startFuzzTarget(writeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::ofstream("fuzz.net", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), size);
  plat::sys::crtSrand(1);
  Client playback(NetRole::GAME_PLAYBACK, NetSettings{});
  playback.startPlayback("fuzz.net");
  kiv->pKivInput->keyTable[87] = 0x80;  // F11 held: one record per step
  // The engine clock moves on one network step per frame, so that every record comes in turn.
  for (int frame = 0; frame < 4096 && playback.quitReason == 0; ++frame) {
    kiv->timer.previousTime = kiv->timer.lastTime;
    kiv->timer.lastTime += 0.05;
    playback.tick(kiv->getTime(), 0.05);
  }
  return 0;
}
