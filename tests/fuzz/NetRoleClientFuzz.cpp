// A client's message processor on any bytes: the input is a sequence of messages from its server
// (snapshots, spawns, copies and calls), each followed by a tick of the client's world.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Kiv.h"
#include "engine/net/Client.h"
#include "engine/net/Packet.h"
#include "fuzz/FuzzEngine.h"
#include "fuzz/NetFuzzSeeds.h"
#include "game/enemies/BossZelmA.h"
#include "platform/Sys.h"
#include "support/GameData.h"
#include "support/ReceivedCall.h"
#include "support/TestEngine.h"

namespace {

// A server's calls that reach a client before it has a game: the final boss's shell, its four
// cracks and its break, each call a message of its own.
std::vector<uint8_t> shellWithoutAGame() {
  TestEngine engine;
  loadGameData();
  Client writer(NetRole::GAME_LOCAL, NetSettings{});
  currentNetRole = &writer;
  BossZelmA shell;
  writer.registerObject(&shell, 4242);
  auto call = [&](Packet& message, const char* name, const std::function<void(Packet&)>& arguments) {
    std::unique_ptr<RPC> rpc = receivedCall(name, [&](Packet& p) {
      KivBase* target = &shell;
      p.doPointer2(target);
      arguments(p);
    });
    writer.sendRPC(*rpc, &message);
  };
  std::vector<uint8_t> input;
  auto frame = [&](const Packet& message) {
    appendFrame(input, std::vector<uint8_t>(message.getBuffer(), message.getBuffer() + message.getLength()));
  };
  for (int32_t stage = 1; stage <= BossZelmA::LAST_STAGE; ++stage) {
    Packet message(256);
    if (stage == 1) writer.sendSpawnNamed(&shell, &message);
    call(message, "RPC_BossZelmA_setBossStage", [stage](Packet& p) {
      int32_t s = stage;
      p.doInt(s);
    });
    frame(message);
  }
  Packet death(64);
  call(death, "RPC_Enemy_onDeath", [](Packet& p) {
    KivBase* killer = nullptr;
    p.doPointer2(killer);
  });
  frame(death);
  writer.unregisterObject(&shell);
  currentNetRole = nullptr;
  return input;
}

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
  writeSeed(folder, "regress-shell-cracks-without-a-game", shellWithoutAGame());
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
