// The master server of Internet sessions: players register and stay registered by heartbeat and
// are forgotten when they unregister or fall silent; a waiting player is matched with a running
// game that has room or with another waiting player, and both hear of it. The rules are in usage().
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/net/MasterServerProtocol.h"
#include "engine/net/NetAddress.h"

class NetConnection;
class Packet;

class MasterServer {
 public:
  struct Options {
    std::string bindAddress = "0.0.0.0";
    int port = 23005;
    double interval = 30.0;  // the heartbeat interval that registered players are told
    double expiry = 90.0;    // silence after which a player is forgotten
    double minVersion = 0.0;
    int maxPlayersListed = 4096;
  };
  // The command line without the program's name. False with the reason in *error; --help sets *help.
  static bool parseOptions(const std::vector<std::string>& args, Options* options, std::string* error,
                           bool* help);
  static const char* usage();

  static constexpr double SHORT_RANGE_KM = 1500.0;
  static constexpr double MEDIUM_RANGE_KM = 5000.0;
  static constexpr double EARTH_RADIUS_KM = 6371.0;
  // How long a joiner sent to a running game holds its place there.
  static constexpr double JOIN_GRACE = 15.0;

  struct Entry {
    NetAddress address;
    MasterServerProtocol::Heartbeat heartbeat;
    double firstSeen = 0.0;
    double lastSeen = 0.0;
    std::vector<double> joinsUntil;  // places held for joiners sent to this running game
  };

  using Send = std::function<void(Packet& datagram, const NetAddress& to)>;
  MasterServer(const Options& options, Send send);
  ~MasterServer();

  // Every datagram waiting on the connection (a bounded number), then the silent players go.
  void poll(NetConnection& connection, double now);
  // One datagram from the packet's source address.
  void handle(Packet& datagram, double now);
  void forgetSilent(double now);

  const std::vector<Entry>& getEntries() const { return entries; }
  const Entry* find(const NetAddress& address) const;

  // Great-circle distance of two locations; 0 when either is no direction.
  static double distanceKm(const plat::math::Vec3& a, const plat::math::Vec3& b);

 private:
  void onHeartbeat(const NetAddress& from, MasterServerProtocol::Heartbeat& heartbeat, double now);
  void onUnregister(const NetAddress& from);
  void match(size_t index, double now);
  // The best partner of entries[index] among those that host a game with room (or wait), or -1.
  int bestPartner(size_t index, bool hosts, double now) const;
  bool compatible(const Entry& a, const Entry& b) const;
  int openPlaces(const Entry& host, double now) const;
  void sendMatch(const Entry& to, const Entry& peer, bool youHost);
  void sendError(const NetAddress& to, const std::string& reason);
  void sendRegistered(const NetAddress& to);
  void remove(size_t index);

  Options options;
  Send send;
  std::vector<Entry> entries;
};
