// The master server program: reads its options, listens on its UDP port and serves until it is
// asked to end (SIGINT, SIGTERM).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/ErrorManager.h"
#include "engine/core/Logger.h"
#include "engine/net/Packet.h"
#include "platform/Clock.h"
#include "platform/Net.h"
#include "platform/Sys.h"
#include "tools/common/ServiceLog.h"
#include "tools/masterserver/MasterServer.h"
#include "tools/masterserver/MasterSocket.h"

namespace {

// The longest wait: close requests are looked at this often.
constexpr int kLongestWaitMs = 100;

double secondsNow() {
  return static_cast<double>(plat::clock::perfCounter()) / static_cast<double>(plat::clock::perfFrequency());
}

}  // namespace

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

  ServiceLog log("masterserver.log");
  {
    uint32_t ip = 0;
    plat::net::parseDottedQuad(options.bindAddress, &ip);
    MasterSocket socket(NetAddress(ip, options.port));
    options.port = socket.boundAddress().getPort();
    MasterServer server(options,
                        [&socket](Packet& datagram, const NetAddress& to) { socket.send(datagram, to); });
    std::string where = socket.boundAddress().toString();
    KIV_LOG("Listening on %s (heartbeat interval %.1lf s, forgotten after %.1lf s%s).", where.c_str(),
            options.interval, options.expiry, options.scan ? ", partners found by scanning" : "");
    std::fprintf(stderr, "masterserver: listening on %s\n", where.c_str());

    plat::sys::listenForCloseRequests("VQ4Yorn master server " + where);
    while (!plat::sys::takeCloseRequest()) {
      // Awake when a datagram comes, or when the next silent player is due.
      double untilSilence = std::ceil((server.nextSilence() - secondsNow()) * 1000.0);
      int waitMs = static_cast<int>(std::clamp(untilSilence, 0.0, static_cast<double>(kLongestWaitMs)));
      socket.wait(waitMs);
      server.serve(socket, secondsNow());
      log.flushIfDue();
    }
    plat::sys::stopListeningForCloseRequests();
    KIV_LOG("Stopped.");
  }
  return 0;
}
