// The master server program: reads its options, listens on its UDP port and serves until it is
// asked to end (SIGINT, SIGTERM).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/core/RuntimeClassManager.h"
#include "engine/net/NetConnection.h"
#include "engine/net/Packet.h"
#include "platform/Net.h"
#include "platform/Sys.h"
#include "tools/masterserver/MasterServer.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  MasterServer::Options options;
  std::string error;
  bool help = false;
  if (!MasterServer::parseOptions(args, &options, &error, &help)) {
    std::fprintf(stderr, "masterserver: %s\n\n%s", error.c_str(), MasterServer::usage());
    return 2;
  }
  if (help) {
    std::fputs(MasterServer::usage(), stdout);
    return 0;
  }

  // No window and no message boxes: a fatal error goes to the log and standard error.
  setenv("PLAT_VIDEO", "null", 1);
  setenv("PLAT_MSGBOX", "log", 1);
  Config::writeText("Logger", "logFilename", "masterserver.log");
  RuntimeClassManager::getInstance()->sortClasses();
  new Kiv();
  {
    uint32_t ip = 0;
    plat::net::parseDottedQuad(options.bindAddress, &ip);
    NetConnection connection(NetAddress(ip, options.port));
    MasterServer server(
        options, [&connection](Packet& datagram, const NetAddress& to) { connection.sendRaw(datagram, to); });
    std::string where = connection.bindAddress.toString();
    KIV_LOG("Listening on %s (heartbeat interval %.1lf s, forgotten after %.1lf s).", where.c_str(),
            options.interval, options.expiry);
    std::fprintf(stderr, "masterserver: listening on %s\n", where.c_str());

    plat::sys::listenForCloseRequests("VQ4Yorn master server " + where);
    // The engine's frame clock is the server's clock: it steps 100 times a second.
    kiv->timer.init(0.01);
    while (!plat::sys::takeCloseRequest()) {
      server.poll(connection, kiv->getTime());
      kiv->timer.wait();
    }
    plat::sys::stopListeningForCloseRequests();
    KIV_LOG("Stopped.");
  }
  delete kiv;
  kiv = nullptr;
  return 0;
}
