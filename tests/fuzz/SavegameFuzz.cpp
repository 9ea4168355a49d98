// The savegame container on any bytes, as they come and sealed with their own digest: a file is
// refused or gives a packet of exactly its payload, which the progress readers then read.
#include <vector>

#include "engine/net/Packet.h"
#include "fuzz/FuzzEngine.h"
#include "game/core/GameStatistics.h"
#include "game/core/ProfileData.h"

VQ4_FUZZ_INIT

namespace {

void readProgress(Packet& p) {
  for (int i = 0; i < 4; ++i) (void)p.getInt();
  GameStatistics planet, game;
  planet.serialize(p);
  game.serialize(p);
  if (!p.hasFailed() && (!planet.isValid() || !game.isValid())) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file = fuzzBytes(data, size);
  if (auto packet = ProfileData::savegameFromBytes(file)) {
    if (static_cast<size_t>(packet->getLength()) != size - 16) __builtin_trap();
    readProgress(*packet);
  }

  auto sealed = ProfileData::savegameFromBytes(ProfileData::savegameBytes(data, size));
  if (sealed == nullptr || static_cast<size_t>(sealed->getLength()) != size) __builtin_trap();
  readProgress(*sealed);
  return 0;
}
