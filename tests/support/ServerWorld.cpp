/*
 * Runs a server on a fake clock with no sockets and no clients behind its players. The constructor
 * loads the game's data, starts the server and keeps its root and controller; join() makes a node
 * by hand and feeds it to the root, and run() steps the clock and ticks that root directly.
 */
#include "support/ServerWorld.h"

#include "engine/core/Kiv.h"
#include "engine/net/Node.h"
#include "game/core/GameController.h"
#include "support/GameData.h"

namespace {

// Data for the engine before the server exists.
int loaded() {
  loadGameData();
  return 0;
}

}  // namespace

// The comma operator calls loaded() before the server is constructed, yet after the clock and
// engine members, which are declared ahead of it.
ServerWorld::ServerWorld(int32_t gameType) : server((loaded(), gameType), 4, NetSettings{}) {
  kiv->timer.period = FRAME;
  server.start();
  root = rootOf(server);
  gc = root->getGameController();
}

PlayerInfo* ServerWorld::join(const std::string& name) {
  Packet from(0);
  // The port and the node's id both come from the counter, so no two players share either: the
  // second to join gets port 41001 and id 0xB0000001.
  from.sourceAddress = NetAddress(0x0100007Fu, static_cast<uint16_t>(41000 + joined));
  Node* node = server.createNode(from, name);
  node->nodeUID = 0xB0000000u + static_cast<uint32_t>(joined++);
  node->bActive = true;
  root->server_playerJoined(node);
  return root->findPlayerInfo(node->nodeUID);
}

void ServerWorld::run(double seconds) {
  currentNetRole = &server;
  // The small margin keeps rounding in the summed frame times from adding a frame: 0.05 s is meant
  // to take five.
  double end = kiv->getTime() + seconds - 1e-9;
  while (kiv->getTime() < end) {
    ++kiv->frames;
    fakeClock.advance(FRAME);
    kiv->timer.wait();
    root->tick(kiv->getTime(), kiv->getFrameTime());
  }
}
