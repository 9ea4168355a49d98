// A machine of the LAN that answers a search like a server, from an address of its own on the
// searched port, takes the searcher's first datagram and answers it, and then sends an empty
// message every frame and never a world.
#pragma once

#include "engine/net/NetConnection.h"
#include "engine/net/NetHost.h"
#include "engine/net/Node.h"
#include "engine/net/Packet.h"

struct WorldlessHost : NetHost {
  explicit WorldlessHost(const NetAddress& at) : NetHost(GAME_LAN, true, NetSettings{}) {
    setConnection(new NetConnection(at), true);
    maxNodeCount = 4;
  }
  // Its frame: what came is handled, and every node hears an empty message.
  void frame() {
    service();
    Packet empty(0);
    sendToAll(empty);
  }
};
