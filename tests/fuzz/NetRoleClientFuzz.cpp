// A client's message processor on any bytes: the input is a sequence of messages from its server
// (snapshots, spawns, copies and calls), each followed by a tick of the client's world.
#include <string>

#include "engine/core/Kiv.h"
#include "engine/net/Client.h"
#include "engine/net/Packet.h"
#include "fuzz/FuzzEngine.h"
#include "fuzz/NetFuzzSeeds.h"
#include "platform/Sys.h"

namespace {

void writeSeeds(const std::string& folder) {
  std::vector<std::vector<uint8_t>> records = recordedMessages(recordedSession());
  std::vector<uint8_t> all, first;
  for (size_t i = 0; i < records.size(); ++i) {
    appendFrame(all, records[i]);
    if (i < 3) appendFrame(first, records[i]);
  }
  writeSeed(folder, "session", all);
  writeSeed(folder, "join", first);
  std::vector<uint8_t> flight;
  for (const auto& record : recordedMessages(recordedNavigation())) appendFrame(flight, record);
  writeSeed(folder, "navigation", flight);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  startFuzzTarget(writeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::sys::crtSrand(1);
  Client client(NetRole::GAME_LOCAL, NetSettings{});
  for (const auto& frame : fuzzFrames(data, size)) {
    auto message = Packet::forReading(frame.data(), static_cast<int>(frame.size()));
    client.onReceive(*message);
    client.tick(kiv->getTime(), 0.0);
  }
  return 0;
}
