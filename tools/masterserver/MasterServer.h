// The master server of Internet sessions: players register and stay registered by heartbeat and
// are forgotten when they unregister or fall silent; a waiting player is matched with a running
// game that has room or with another waiting player, and both hear of it. Nothing is kept of an
// address, waiting or running a game, until its heartbeat carries the token that the registered
// reply gave it: only a game that receives at that address knows it, so a forged source can be
// neither listed nor matched; the unregistration carries it too, so a forger takes nobody off the
// list. The players of one IP address take part in a bounded number of matches a minute, and a
// player that comes back to wait is not matched again with the address it met (MatchHistory); a
// game whose partner never answered says so, and gets its match back (MatchHistory::report), and
// an address whose players never answered is met after the others; a full list makes room for a
// newcomer that shows its token. The rules are in usage().
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/net/AddressThrottle.h"
#include "engine/net/MasterServerProtocol.h"
#include "engine/net/NetAddress.h"
#include "platform/KeyedHash.h"
#include "tools/masterserver/MatchHistory.h"
#include "tools/masterserver/Player.h"

class MasterSocket;
class Packet;
class PlayerFinder;
class ServiceOptions;

class MasterServer {
 public:
  struct Options {
    std::string bindAddress = "0.0.0.0";
    int port = 23005;
    double interval = 30.0;  // the heartbeat interval that registered players are told
    double expiry = 90.0;    // silence after which a player is forgotten
    // Older games are refused; those before the token always are.
    double minVersion = MasterServerProtocol::TOKEN_VERSION;
    int maxPlayersListed = 4096;
    int maxPlayersPerAddress = 8;
    // A real player needs about one a minute, a household of four behind one address four.
    int matchesPerAddress = 4;
    bool scan = false;  // partners found by looking at every player, for comparison
  };
  // The command line without the program's name. False with the reason in *error; --help sets *help.
  static bool parseOptions(const std::vector<std::string>& args, Options* options, std::string* error,
                           bool* help);
  static const char* usage();
  // The table of the options: how each is read into *options, and what the usage and the manual
  // page say of it, with the defaults that *options holds.
  static void describeOptions(ServiceOptions& line, Options* options);

  // How long a joiner sent to a running game holds its place there.
  static constexpr double JOIN_GRACE = 15.0;
  // How long a player whose address has no standing no-show waits for a partner of another such
  // address before it meets one whose address has one: a game's partner wait, so that two honest
  // players coming back from dead matches at different moments find each other.
  static constexpr double CLEAN_WAIT = 3.0;
  // Each kind of line about a player is logged at most once an address (IP) in this time, and for
  // at most so many addresses at once; a count of those left out follows once a minute.
  static constexpr double LINE_PERIOD = 10.0;
  static constexpr size_t LINE_ADDRESSES = 256;
  static constexpr double COUNT_PERIOD = 60.0;
  // A sender that has not shown its token is refused at most once an address (IP) in this time,
  // and at most so many addresses at once.
  static constexpr double REFUSAL_PERIOD = 1.0;
  static constexpr size_t REFUSAL_ADDRESSES = 4096;

  struct AddressHash {
    size_t operator()(const NetAddress& a) const;
  };
  using Players = std::unordered_map<NetAddress, std::unique_ptr<Player>, AddressHash>;

  using Send = std::function<void(Packet& datagram, const NetAddress& to)>;
  MasterServer(const Options& options, Send send);
  ~MasterServer();

  // Every datagram waiting at the socket, up to a bound so that a flood cannot keep the silent
  // players from being forgotten, then the silent players go.
  void serve(MasterSocket& socket, double now);
  // One datagram from the packet's source address. The time never goes back: an earlier one
  // counts as the latest.
  void handle(Packet& datagram, double now);
  void forgetSilent(double now);

  const Players& getEntries() const { return players; }
  const Player* find(const NetAddress& address) const;
  // When the next player falls silent for good, if nothing is heard of it first.
  double nextSilence() const;
  // What the heartbeats from this address must carry.
  uint64_t tokenFor(const NetAddress& address) const;
  // What the recent matches say of an IP address at the latest time heard.
  double matchesLeft(uint32_t ip) const;
  bool withheld(uint32_t ip) const;
  bool hasNoShow(uint32_t ip) const;

 private:
  struct Hold {
    double until;
    NetAddress game;
    uint64_t arrival;
  };
  enum Event { REGISTERED, UNREGISTERED, FORGOTTEN, MATCHED, NO_SHOW, EVENT_KINDS };

  double advance(double now);
  void onHeartbeat(const NetAddress& from, MasterServerProtocol::Heartbeat& heartbeat, double now);
  void onUnregister(const NetAddress& from, uint64_t token, double now);
  // The player's heartbeat says that its partner never answered.
  void onNoShow(Player& reporter, const NetAddress& partner, double now);
  // Whether a player from the address would be listed now; if not, it is told why. Shown: the
  // sender's datagram carried its token.
  bool hasRoomFor(const NetAddress& from, bool shown);
  Player* enrol(const NetAddress& from, double now);
  // A full list gives way: the oldest waiting player (or, without one, the oldest) of the address
  // that holds the most goes.
  void makeRoom(double now);
  // The player is offered as a partner while its address may take part in a match; otherwise it
  // stays listed and is not, until a heartbeat of its own finds the address's matches come back.
  bool offer(Player& player, double now);
  // The first partner that the finder offers and the recent matches allow, one of an address without
  // a standing no-show first (see CLEAN_WAIT).
  Player* partnerFor(const Player& self, bool hosts, double now);
  void match(Player& player, double now);
  void hold(Player& game, double now);
  void expireHolds(double now);
  void hear(Player& player, double now);
  void forget(Player& player);
  Player* lookUp(const NetAddress& address);
  // Counts the event; true when its line may be logged.
  bool mayLog(Event event, const NetAddress& about, double now);
  void logCounts(double now);
  void sendMatch(const Player& to, const NetAddress& peer, const plat::math::Vec3& peerLocation,
                 bool youHost);
  // An error reply, to a sender that has not shown its token only as often as the refusals allow.
  void refuse(const NetAddress& to, bool shown, const std::string& reason);
  // Reports: the registered reply says that no-shows may be reported (a game from
  // REPORT_VERSION on asked).
  void sendRegistered(const NetAddress& to, bool reports);

  Options options;
  Send send;
  plat::crypto::KeyedHash tokens{plat::crypto::KeyedHash::randomKey()};  // of this run alone
  Players players;
  struct Address {
    int players = 0;
    Player* first = nullptr;  // its players in order of arrival
    Player* last = nullptr;
  };
  std::unordered_map<uint32_t, Address> addresses;  // by IP address
  std::set<std::pair<int, uint32_t>> crowding;      // the addresses by how many players they hold
  MatchHistory history;
  std::unique_ptr<PlayerFinder> finder;
  std::deque<Hold> holds;    // soonest first: all last JOIN_GRACE
  Player* oldest = nullptr;  // the silence queue, by last heartbeat
  Player* newest = nullptr;
  uint64_t arrivals = 0;
  double latest = -std::numeric_limits<double>::infinity();
  std::vector<AddressThrottle> lines;  // one for each event
  AddressThrottle refusals{REFUSAL_PERIOD, REFUSAL_ADDRESSES};
  int events[EVENT_KINDS] = {};  // since the count began
  int leftOut = 0;
  bool counting = false;
  double countSince = 0.0;
};
