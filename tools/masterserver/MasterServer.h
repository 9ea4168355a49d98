// The master server of Internet sessions: players register and stay registered by heartbeat and
// are forgotten when they unregister or fall silent; a waiting player is matched with a running
// game that has room or with another waiting player, and both hear of it. A running game is listed
// once its address has shown that it is there: told to meet the master server itself, it sends the
// probe that a host sends every player it is matched with. The rules are in usage().
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/net/MasterServerProtocol.h"
#include "engine/net/NetAddress.h"
#include "tools/masterserver/Player.h"

class NetConnection;
class Packet;
class PlayerFinder;

class MasterServer {
 public:
  struct Options {
    std::string bindAddress = "0.0.0.0";
    int port = 23005;
    double interval = 30.0;  // the heartbeat interval that registered players are told
    double expiry = 90.0;    // silence after which a player is forgotten
    double minVersion = 0.0;
    int maxPlayersListed = 4096;
    int maxPlayersPerAddress = 8;
    // Where running games are told to send their probe; empty: to the address their heartbeat
    // came to. A server that knows neither (the tests of its matching) takes running games at
    // their word.
    std::string publicAddress;
    bool scan = false;  // partners found by looking at every player, for comparison
  };
  // The command line without the program's name. False with the reason in *error; --help sets *help.
  static bool parseOptions(const std::vector<std::string>& args, Options* options, std::string* error,
                           bool* help);
  static const char* usage();

  static constexpr double EARTH_RADIUS_KM = Player::EARTH_RADIUS_KM;
  // How long a joiner sent to a running game holds its place there.
  static constexpr double JOIN_GRACE = 15.0;

  struct AddressHash {
    size_t operator()(const NetAddress& a) const;
  };
  using Entry = Player;
  using Players = std::unordered_map<NetAddress, std::unique_ptr<Player>, AddressHash>;

  using Send = std::function<void(Packet& datagram, const NetAddress& to)>;
  MasterServer(const Options& options, Send send);
  ~MasterServer();

  // Every datagram waiting on the connection (a bounded number), then the silent players go.
  void poll(NetConnection& connection, double now);
  // One datagram from the packet's source address, sent to `arrivedAt` (unset when unknown). The
  // time never goes back: an earlier one counts as the latest.
  void handle(Packet& datagram, const NetAddress& arrivedAt, double now);
  void handle(Packet& datagram, double now) { handle(datagram, NetAddress(), now); }
  void forgetSilent(double now);

  const Players& getEntries() const { return players; }
  const Player* find(const NetAddress& address) const;
  // When the next player falls silent for good, if nothing is heard of it first.
  double nextSilence() const;

 private:
  struct Hold {
    double until;
    NetAddress game;
    uint64_t arrival;
  };

  double advance(double now);
  void onHeartbeat(const NetAddress& from, MasterServerProtocol::Heartbeat& heartbeat,
                   const NetAddress& arrivedAt, double now);
  void onUnregister(const NetAddress& from);
  void onProbe(const NetAddress& from, double now);
  Player* enrol(const NetAddress& from, const NetAddress& proofAt, double now);
  void askForProof(Player& game, const NetAddress& proofAt, double now);
  NetAddress proofAddress(const NetAddress& arrivedAt) const;
  void match(Player& player, double now);
  void hold(Player& game, double now);
  void expireHolds(double now);
  void hear(Player& player, double now);
  void forget(Player& player);
  Player* lookUp(const NetAddress& address);
  void sendMatch(const Player& to, const NetAddress& peer, const plat::math::Vec3& peerLocation,
                 bool youHost);
  void sendError(const NetAddress& to, const std::string& reason);
  void sendRegistered(const NetAddress& to);

  Options options;
  uint32_t publicIP = 0;
  Send send;
  Players players;
  std::unordered_map<uint32_t, int> perAddress;  // players by IP address
  std::unique_ptr<PlayerFinder> finder;
  std::deque<Hold> holds;    // soonest first: all last JOIN_GRACE
  Player* oldest = nullptr;  // the silence queue, by last heartbeat
  Player* newest = nullptr;
  uint64_t arrivals = 0;
  double latest = -std::numeric_limits<double>::infinity();
};
