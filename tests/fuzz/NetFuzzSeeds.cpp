/*
 * Builds starting states and sample traffic for fuzzing the network code. One part sets up a
 * server in-process with two players already joined, without any real client. The others run a
 * whole session, then read the client's recording back from the engine's folder as raw bytes. Such
 * a recording can then be cut into its single messages.
 */
#include "fuzz/NetFuzzSeeds.h"

#include "engine/core/Kiv.h"
#include "engine/net/Node.h"
#include "engine/net/Packet.h"
#include "game/core/NavGotoBezier.h"
#include "game/core/NavGotoLinear.h"
#include "game/core/NavOrbit.h"
#include "game/core/NavRotate.h"
#include "game/core/Navigator.h"
#include "game/core/PlayerInfo.h"
#include "game/core/RootObject.h"
#include "platform/Sys.h"
#include "support/Session.h"

JoinedServer::JoinedServer() {
  // The same ids on every run: the counter starts from the run-time library's generator.
  plat::sys::crtSrand(1);
  server = std::make_unique<Server>(NetRole::GAME_LOCAL, 4, NetSettings{});
  server->start();
  auto* root = dynamic_cast<RootObject*>(server->root);
  const char* names[2] = {"Ann", "Bob"};
  for (int i = 0; i < 2; ++i) {
    Packet from(0);
    from.sourceAddress = NetAddress(0x0100007Fu, 40000 + i);
    nodes[i] = server->createNode(from, names[i]);
    // Replaces the node's id before the join, because the player is looked up by this same id two
    // steps on.
    nodes[i]->nodeUID = 0xA0000000u + static_cast<uint32_t>(i);
    nodes[i]->bActive = true;
    root->server_playerJoined(nodes[i]);
    players[i] = root->findPlayerInfo(nodes[i]->nodeUID);
  }
  server->resetOutgoing();
}

std::vector<uint8_t> recordedSession() {
  Session s(1, {0.1, 0.05, 0.0, 0.1});
  s.addClient(Session::playerNamed("Bob"));
  s.runUntil([&] { return s.allConnected(); }, 10.0);
  s.addClient(Session::playerNamed("Ann"));
  s.runUntil([&] { return s.allConnected(); }, 10.0);
  // Bob, who joined first, leaves; the session runs one more second before the recording is read.
  s.removeClient(*s.clients[0]);
  s.run(1.0);
  std::string bytes = readWhole(s.engine.folder() + "/" + Client::RECORDING_NAME);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<uint8_t> recordedNavigation() {
  Session s(2, {});
  s.addClient(Session::playerNamed("Ann"));
  s.runUntil([&] { return s.allConnected(); }, 10.0);
  currentNetRole = s.server.get();
  auto* nav = new Navigator();
  s.server->registerObject(nav, 0);
  s.server->root->add(nav);
  nav->construct();
  nav->setLooping(true);
  nav->setHeadingEnum(1);
  nav->jumpTo({10, 20, 0}, 0.5f, 0.0f);
  // Each command is registered with the server first, then built, and joins the navigator's queue
  // only once its values are set.
  auto queue = [&](auto* command, auto&& build) {
    s.server->registerObject(command, 0);
    build(*command);
    command->callNetPostReplicate();
    nav->add(command);
  };
  queue(new NavGotoLinear(), [](NavGotoLinear& c) { c.construct(200.0f, false, {60, -40, 0}); });
  queue(new NavOrbit(), [](NavOrbit& c) { c.construct(2.0f, true, {0, 0, 0}, 1.5f, true); });
  queue(new NavGotoBezier(), [](NavGotoBezier& c) {
    c.construct(300.0f, false);
    c.addPoint({-50, 0, 0}, {20, 20, 0});
    c.addPoint({50, 30, 0}, {0, -20, 0});
  });
  queue(new NavRotate(), [](NavRotate& c) { c.construct(1.0f, 3.0f); });
  currentNetRole = nullptr;
  s.run(2.5);
  std::string bytes = readWhole(s.engine.folder() + "/" + Client::RECORDING_NAME);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<std::vector<uint8_t>> recordedMessages(const std::vector<uint8_t>& recording) {
  std::vector<std::vector<uint8_t>> messages;
  size_t at = 52;
  // Each record has 12 bytes in front, with a 24-bit little-endian length at offset 8: bytes 5, 0,
  // 0 at 60 to 62 give a message at 64 to 68 and the next record at 69.
  while (at + 12 <= recording.size()) {
    size_t n = recording[at + 8] | (recording[at + 9] << 8) | (recording[at + 10] << 16);
    at += 12;
    // A message cut short ends the list and is left out.
    if (at + n > recording.size()) break;
    messages.emplace_back(recording.begin() + static_cast<std::ptrdiff_t>(at),
                          recording.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  }
  return messages;
}
