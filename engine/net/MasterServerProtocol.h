// The datagrams between a session and the master server, as both sides write and read them:
// heartbeats and unregistrations to the master server (behind the 4 control bytes), its error,
// registered and match replies (without them), and the probe, the 4 bytes alone, that matched
// peers send each other. Readers take a datagram whole or not at all.
// The registered reply ends with a token, which the session's heartbeats and its unregistration
// carry from then on: only one that receives at its address can know it. The token follows only
// when it is not 0, so that the datagrams of games before it still read.
// A master server that takes no-show reports says so with a byte after the token of its registered
// reply, to games from REPORT_VERSION on alone (older ones would read it as malformed); a game
// told so names, after the token of its next heartbeat, the matched partner that never answered.
#pragma once

#include <cstdint>
#include <string>

#include "engine/net/NetAddress.h"
#include "platform/Math.h"

class Packet;

class MasterServerProtocol {
 public:
  enum Type : int32_t {
    TYPE_ERROR = 0,
    TYPE_HEARTBEAT = 1,
    TYPE_REGISTERED = 2,
    TYPE_MATCH = 3,
    TYPE_UNREGISTER = 4
  };
  static constexpr uint8_t CONTROL_BYTES[4] = {0xFB, 0xFC, 0xFD, 0xFE};
  static constexpr int PACKET_CAPACITY = 65536;  // what a writer's packet holds
  static constexpr int MAX_GAME_NAME = 32;
  static constexpr int MAX_KEYWORD = 16;
  // The longest error reason: after "Received error: " it fits a line of the session screen, as a
  // host's refusal does.
  static constexpr int MAX_REASON = 64;
  // The first version of the game whose heartbeats carry the token.
  static constexpr double TOKEN_VERSION = 3.21;
  // The first version that reads the registered reply's report byte and may report a no-show.
  static constexpr double REPORT_VERSION = 3.22;

  struct Heartbeat {
    bool hostingInGame = false;
    bool replyRequested = false;
    uint8_t language = 0;
    std::string gameName;
    double gameVersion = 0.0;  // carried as a 4-byte float
    bool keywordMatch = false;
    plat::math::Vec3 location{0.0f, 0.0f, -1.0f};  // a unit vector on the globe
    int32_t searchRange = 1;
    int32_t playerCount = 0;
    int32_t maxPlayers = 2;
    std::string keyword;
    uint64_t token = 0;  // 0: none yet
    // The matched partner that never answered; the cleared address: none. Only after a token.
    NetAddress noShow;

    // After the type, both ways. Reading refuses a reply requested while hosting in game.
    void transfer(Packet& packet);
  };

  struct Match {
    bool youHost = false;
    NetAddress peer;
    plat::math::Vec3 peerLocation{0.0f, 0.0f, -1.0f};

    void transfer(Packet& packet);
  };

  // A datagram to the master server.
  struct Request {
    int32_t type = -1;
    Heartbeat heartbeat;  // type 1
    uint64_t token = 0;   // type 4: the one the registered reply gave; 0: none
  };

  // A datagram from the master server.
  struct Reply {
    int32_t type = -1;
    std::string reason;         // type 0; control characters read as spaces
    double interval = 0.0;      // type 2: seconds to the next heartbeat, above 0
    uint64_t token = 0;         // type 2: what the heartbeats carry from now on; 0: none given
    bool takesReports = false;  // type 2: the heartbeats may name a partner that never answered
    Match match;                // type 3
  };

  // The game's side. A heartbeat never asks for a reply while its sender hosts a running game.
  static void writeHeartbeat(Packet& packet, Heartbeat& heartbeat);
  static void writeUnregister(Packet& packet, uint64_t token);
  static void writeProbe(Packet& packet);
  // Type 0, 2 or 3, fully formed, with nothing after it; a match names a host that can be reached
  // (neither the wildcard nor a broadcast or multicast address, nor port 0).
  static bool readReply(Packet& packet, Reply* reply);

  // The master server's side.
  static void writeError(Packet& packet, const std::string& reason);
  // The report byte follows the token (which must be there) when the master server takes reports.
  static void writeRegistered(Packet& packet, double interval, uint64_t token, bool takesReports = false);
  static void writeMatch(Packet& packet, Match& match);
  // The control bytes, then type 1 or 4, fully formed, with nothing after it.
  static bool readRequest(Packet& packet, Request* request);

  static bool isProbe(const Packet& packet);
  static bool isReachable(const NetAddress& address);
};
