// The server's message processor on any bytes: the input is a sequence of messages, each from one
// of two joined clients, each followed by a tick of the server's world. Whatever a client sends,
// the server may take only its requests, on what the client may touch.
#include <string>

#include "engine/core/Kiv.h"
#include "engine/net/Client.h"
#include "engine/net/Node.h"
#include "engine/net/Packet.h"
#include "engine/net/Server.h"
#include "fuzz/FuzzEngine.h"
#include "fuzz/NetFuzzSeeds.h"
#include "game/core/PlayerInfo.h"
#include "game/core/RootObject.h"
#include "support/TestEngine.h"

namespace {

void writeSeeds(const std::string& folder) {
  TestEngine engine;
  JoinedServer world;
  Client asker(NetRole::GAME_LOCAL, NetSettings{});
  auto message = [&](uint8_t from, auto&& write) {
    asker.resetOutgoing();
    write();
    std::vector<uint8_t> m{from};
    m.insert(m.end(), asker.getOutgoing().getBuffer(),
             asker.getOutgoing().getBuffer() + asker.getOutgoing().getLength());
    return m;
  };
  const plat::math::Vec3 at{3.0f, -4.0f, 0.0f};
  std::vector<uint8_t> input;
  appendFrame(input, message(0, [&] { world.players[0]->sendInput(at, at, true, false, 57, ' ', false); }));
  appendFrame(input, message(1, [&] { world.players[1]->sendChatMessage("hello"); }));
  appendFrame(input, message(0, [&] {
                world.players[1]->sendInput(at, at, false, true, 1, 'x', true);
                dynamic_cast<RootObject*>(world.server->root)->removeOverlayRequest(5);
              }));
  writeSeed(folder, "requests", input);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  startFuzzTarget(writeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  JoinedServer world;
  for (const auto& frame : fuzzFrames(data, size)) {
    if (frame.empty()) continue;
    auto message = Packet::forReading(frame.data() + 1, static_cast<int>(frame.size() - 1));
    message->sourceNode = world.nodes[frame[0] % 2];
    world.server->onReceive(*message);
    world.server->tick(kiv->getTime(), 0.0);
  }
  return 0;
}
