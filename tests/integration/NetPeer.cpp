// One side of a network session in a process of its own, on the engine without a window:
//   vq4_netpeer server <seconds>          serves on any port (its log names the port)
//   vq4_netpeer client <host:port> <name> <seconds>
//   vq4_netpeer lan <port> <seconds>      the session screen's LAN game, broadcasting on loopback
//   vq4_netpeer lan <seconds>             the same as the game plays it: on port 23006 by every
//                                         broadcast address of the machine's networks
//   vq4_netpeer internet <host:port> <seconds> [most players]   its Internet game through that
//                                         master server; with the most players given, a host
//                                         plays until its game is full
//   vq4_netpeer ghost <host:port> <seconds>  a stranger's host on 127.0.0.2 that registers with that
//                                         master server as a game of four (so that it hosts), answers
//                                         each matched joiner's CONNECT with an ACCEPT and sends
//                                         nothing more, and registers again from a fresh port after
//                                         each match; its log counts the matches
// The session screen runs in the screen stack and ends well (0) once it has played for a second.
// The game runs once per user, so a session of two processes needs this program for one side.
#include <cstdlib>
#include <memory>
#include <string>

#include "app/Global.h"
#include "engine/core/GameVersion.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/core/RuntimeClassManager.h"
#include "engine/net/Client.h"
#include "engine/net/MasterServerProtocol.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetHost.h"
#include "engine/net/NetRoot.h"
#include "engine/net/Packet.h"
#include "engine/net/Server.h"
#include "engine/screen/ContextManager.h"
#include "game/session/ContextNetManager.h"
#include "support/GameData.h"

namespace {

// Frames until the time is up or `done` says so.
template <class Done>
void runFrames(NetRole& role, double seconds, Done done) {
  double end = kiv->getTime() + seconds;
  while (kiv->getTime() < end && !done()) {
    kiv->timer.wait();
    kiv->pLogger->flushIfDue();  // as the game's frame does: the tests read the log as it runs
    role.tick(kiv->getTime(), kiv->getFrameTime());
  }
}

int serve(double seconds) {
  Server server(NetRole::GAME_LOCAL, 4, NetSettings{});
  server.setConnection(new NetConnection(NetAddress(0x0100007Fu, 0)), true);
  server.start();
  bool joined = false;
  runFrames(server, seconds, [&] {
    if (server.getNodeCount() > 0) joined = true;
    return joined && server.getNodeCount() == 0;
  });
  return joined ? 0 : 2;
}

int join(const std::string& address, const std::string& name, double seconds) {
  NetSettings settings;
  settings.playerName = name;
  Client client(NetRole::GAME_LOCAL, settings);
  client.setConnection(new NetConnection(NetAddress(0x0100007Fu, 0)), true);
  client.start(NetAddress(address));
  double worldAt = -1.0;
  runFrames(client, seconds, [&] {
    if (worldAt < 0.0 && client.root != nullptr && client.getObjectCount() > 2) {
      worldAt = kiv->getTime();
      Logger::logFrom("NetPeer", "World received: %d objects, root %d",
                      static_cast<int>(client.getObjectCount()), client.root->UID);
    }
    return client.quitReason != 0 || (worldAt >= 0.0 && kiv->getTime() > worldAt + 1.0);
  });
  return worldAt >= 0.0 ? 0 : 3;
}

int session(int32_t mode, double seconds, bool untilFull) {
  ContextManager stack;
  auto* net = new ContextNetManager(mode, false);
  global->pNetManager = net;
  stack.push(net);
  double end = kiv->getTime() + seconds, playingSince = -1.0, fullFrom = -1.0;
  while (kiv->getTime() < end && stack.top() == net) {
    kiv->timer.wait();
    kiv->pLogger->flushIfDue();
    ++kiv->frames;
    stack.tickFrame(0.0, 0.0);
    if (net->state == ContextNetManager::PLAYING && playingSince < 0.0) playingSince = kiv->getTime();
    // The host leaves a second into play (or into a full game); a joining peer stays until the
    // host has gone, so that it never leaves before the host has seen it join.
    if (fullFrom < 0.0 && playingSince >= 0.0 &&
        (!untilFull || (hostingServer != nullptr && hostingServer->isFull())))
      fullFrom = kiv->getTime();
    if (net->state == ContextNetManager::STOPPED ||
        (net->bHosting && fullFrom >= 0.0 && kiv->getTime() > fullFrom + 1.0))
      break;
  }
  if (stack.top() == net) delete net;
  return playingSince >= 0.0 ? 0 : 4;
}

// The next reply of the master server at the socket within the time; type -1 when none came.
MasterServerProtocol::Reply replyWithin(NetConnection& socket, const NetAddress& master, double seconds) {
  MasterServerProtocol::Reply reply;
  for (double end = kiv->getTime() + seconds; kiv->getTime() < end && reply.type < 0;) {
    kiv->timer.wait();
    while (Packet* p = socket.receive()) {
      MasterServerProtocol::Reply r;
      if (p->sourceAddress == master && MasterServerProtocol::readReply(*p, &r)) reply = r;
      socket.releasePacket(p);
    }
  }
  return reply;
}

int ghost(const NetAddress& master, double seconds) {
  const NetSettings settings = ContextNetManager::roleSettings();
  MasterServerProtocol::Heartbeat h;
  h.gameName = settings.gameName;
  h.gameVersion = std::strtod(GAME_VERSION, nullptr);
  h.location = {0.0f, 0.0f, -1.0f};
  h.searchRange = 2;
  h.maxPlayers = 4;
  auto beat = [&](NetConnection& socket) {
    Packet p(MasterServerProtocol::PACKET_CAPACITY);
    MasterServerProtocol::writeHeartbeat(p, h);
    socket.sendRaw(p, master);
  };
  int matches = 0;
  for (double end = kiv->getTime() + seconds; kiv->getTime() < end;) {
    auto socket = std::make_unique<NetConnection>(NetAddress(0x0200007Fu, 0));  // 127.0.0.2
    h.token = 0;
    h.replyRequested = true;
    beat(*socket);
    MasterServerProtocol::Reply r = replyWithin(*socket, master, 2.0);
    if (r.type != MasterServerProtocol::TYPE_REGISTERED) continue;
    h.token = r.token;
    h.replyRequested = false;
    do {
      beat(*socket);
      r = replyWithin(*socket, master, 1.0);
    } while (!(r.type == MasterServerProtocol::TYPE_MATCH && r.match.youHost) && kiv->getTime() < end);
    if (r.type != MasterServerProtocol::TYPE_MATCH) break;
    Logger::logFrom("NetPeer", "Ghost match %d with %s", ++matches, r.match.peer.toString().c_str());
    // A host as any other to the joiner's CONNECT and first datagram, but one whose world never goes.
    NetHost host(NetHost::GAME_INTERNET, true, settings);
    host.maxNodeCount = 4;
    host.setConnection(socket.get(), false);
    for (double served = kiv->getTime() + 4.0; kiv->getTime() < served;) {
      kiv->timer.wait();
      kiv->pLogger->flushIfDue();
      host.service();
    }
  }
  return matches > 0 ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (!((mode == "server" && argc == 3) || (mode == "client" && argc == 5) ||
        (mode == "lan" && (argc == 3 || argc == 4)) || (mode == "internet" && (argc == 4 || argc == 5)) ||
        (mode == "ghost" && argc == 4)))
    return 1;
  RuntimeClassManager::getInstance()->sortClasses();
  global = new Global();
  new Kiv();
  NetConnection::initWSA();
  loadGameData();
  int result = 0;
  if (mode == "server") {
    result = serve(std::atof(argv[2]));
  } else if (mode == "client") {
    result = join(argv[2], argv[3], std::atof(argv[4]));
  } else if (mode == "lan") {
    if (argc == 4)
      ContextNetManager::lanAddress = NetAddress(0xFFFFFF7Fu, std::atoi(argv[2]));  // 127.255.255.255
    result = session(ContextNetManager::MODE_LAN, std::atof(argv[argc - 1]), false);
  } else if (mode == "ghost") {
    global->masterServerAddress = NetAddress(std::string(argv[2]));
    result = ghost(global->masterServerAddress, std::atof(argv[3]));
  } else {
    global->masterServerAddress = NetAddress(std::string(argv[2]));
    if (argc == 5) global->maxPlayers = std::atoi(argv[4]);
    result = session(ContextNetManager::MODE_INTERNET, std::atof(argv[3]), argc == 5);
  }
  // The resources go before the engine's devices, as the game-wide object's teardown has them.
  delete global->pResourceNode;
  global->pResourceNode = nullptr;
  delete kiv;
  kiv = nullptr;
  delete global;
  global = nullptr;
  return result;
}
