// What the master server's recent matches rule out. The players of one IP address take part in at
// most so many matches a minute: a bucket of that many for each address, which fills again at that
// pace, so that a household's players meet as often as they need, and one address's players that
// register again the moment they are matched take no more. And a waiting player is not matched
// again, for PAIR_PAUSE, with the IP address that it met: a game whose partner never answered
// comes back to wait for another. A running game is not held to that, as it takes the players of
// one household one after another.
// A game whose partner never answered says so (a no-show report). It counts only for the last
// match that this server made of that very player with that very partner, once, within
// REPORT_WINDOW, and no sooner than REPORT_DELAY after it: a game says so only after its partner
// wait, and one that says it sooner never waited, so its word counts for nothing. The two
// addresses then keep away from each other for PAIR_PAUSE, whatever ports their games have (a game
// started again meets others), and where the partner was a waiting player, the reporter's address
// gets its match back and the partner's address is charged with a no-show. Where the partner says
// the same of the reporter, nobody can tell which of the two never answered: the match was none for
// either, both addresses get it back and neither is charged. A no-show counts against an address
// only once its player has been heard waiting again without saying so: from that socket since the
// match, or from a new socket of the address before the report came, while its partner still
// waited for it. A player that played its game or left does not come back to wait there, so fake
// reporters cannot charge it. An address has a standing no-show while one from another IP address
// counts against it within NO_SHOW_PERIOD, and is withheld (offered to nobody) while no-shows from
// WITHHOLD_REPORTERS IP addresses do. An address's latest match with a waiting player is unsettled
// until a report settles it, UNSETTLED at most. All memories are bounded: past MEMORY the oldest
// goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <utility>
#include <vector>

class NetAddress;
class Player;

class MatchHistory {
 public:
  static constexpr double PERIOD = 60.0;
  static constexpr double PAIR_PAUSE = 300.0;
  static constexpr size_t MEMORY = 65536;
  // A report names a match made at most this long ago: a game reports at its next heartbeat after
  // its partner wait.
  static constexpr double REPORT_WINDOW = 60.0;
  // A game's partner wait is 3 s from when it heard of the match: a report sooner than this, with
  // room for the clocks, comes from a game that never waited for its partner.
  static constexpr double REPORT_DELAY = 2.5;
  // A match of a waiting player is unsettled until a report settles it, or for this long at most: a
  // game that never heard from its partner says so about 3 s after it heard of the match.
  static constexpr double UNSETTLED = 4.0;
  static constexpr double NO_SHOW_PERIOD = 600.0;
  static constexpr int WITHHOLD_REPORTERS = 3;
  // The newest reports against one address that are kept, those that count first.
  static constexpr size_t NO_SHOWS_KEPT = 16;

  enum class Report {
    IGNORED,    // no such match of this server's, too late, or said before
    TOO_SOON,   // the reporter never waited for its partner: its word on the match counts for nothing
    COUNTED,    // the reporter has its match back and the partner's address a no-show
    PAIR_ONLY,  // the partner ran a game: only the pair keeps apart
    CONTESTED,  // the partner said the same of the reporter: both have their match back, neither counts
  };

  explicit MatchHistory(int perMinute);

  // Whether the players of the address may take part in a match now: it has matches left and is
  // not withheld.
  bool allows(uint32_t ip, double now) const;
  bool withheld(uint32_t ip, double now) const;
  // A no-show from another IP address counts against the address.
  bool hasNoShow(uint32_t ip, double now) const;
  // The address's latest match with a waiting player is unsettled: it may yet prove a no-show.
  bool unsettled(uint32_t ip, double now) const;
  double matchesLeft(uint32_t ip, double now) const;
  // Whether the player keeps away from every player of the address: it waits after meeting it
  // lately, or either address reported the other's no-show lately.
  bool avoids(const Player& player, uint32_t ip, double now) const;
  // Whether the two may meet: neither keeps away from the other's address.
  bool mayMeet(const Player& a, const Player& b, double now) const;
  // A match of the two: a match for each side's address, and each side has met the other's.
  void record(const Player& a, const Player& b, double now);
  // The player's heartbeat, with its token, says it waits: again, or newly registered.
  void heardWaiting(const Player& player);
  // The player says that its partner never answered.
  Report report(const Player& reporter, const NetAddress& partner, double now);
  // What lies further back than the memories reach. The time never goes back.
  void forgetOld(double now);

  size_t addressesRemembered() const { return buckets.size(); }
  size_t pairsRemembered() const { return pairs.size(); }

 private:
  struct Bucket {
    double level = 0.0;  // matches left; -1 at the least
    double at = 0.0;     // when it had that level
  };
  // A player (its IP address and port), or with port 0 an IP address, and an IP address that it
  // met or reported.
  struct Pair {
    uint64_t player;
    uint32_t met;
    bool operator==(const Pair& other) const { return player == other.player && met == other.met; }
  };
  struct PairHash {
    size_t operator()(const Pair& p) const;
  };
  struct Meeting {
    double at = 0.0;
    uint64_t side[2] = {};  // the players
    bool waited[2] = {};    // a waiting player when matched, not a running game
    bool reported[2] = {};  // this side said that the other never answered
    bool refunded[2] = {};  // this side's address got the match back
    bool back[2] = {};      // this side was heard waiting again since
    bool tooSoon[2] = {};   // this side reported before it could have waited for the other
  };
  struct NoShow {
    uint64_t meeting;
    int side;  // the side that never answered
  };

  double levelOf(const Bucket& b, double now) const;
  void charge(uint32_t ip, double now);
  void refund(uint32_t ip, double now);
  bool metLately(uint64_t player, uint32_t met, double now) const;
  void remember(uint64_t player, uint32_t met, double now);
  void dropOldestPair();
  Meeting* meeting(uint64_t id);
  const Meeting* meeting(uint64_t id) const;
  bool counts(const NoShow& n, double now) const;
  // How many IP addresses have no-shows that count against the address.
  size_t reportersAgainst(uint32_t ip, double now) const;
  // A waiting player of the address, registered after the time, has been heard.
  bool registeredSince(uint32_t ip, double at) const;
  void keepNoShow(uint32_t ip, const NoShow& n, double now);
  void dropOldestMeeting();
  static uint64_t keyOf(const Player& player);
  static uint64_t keyOf(const NetAddress& address);
  static uint64_t addressKey(uint32_t ip) { return static_cast<uint64_t>(ip) << 16; }
  static uint32_t ipOf(uint64_t key) { return static_cast<uint32_t>(key >> 16); }

  double perMinute;
  std::unordered_map<uint32_t, Bucket> buckets;      // only those that are not full
  std::deque<std::pair<double, uint32_t>> charges;   // when each bucket is to be looked at, oldest first
  std::unordered_map<Pair, double, PairHash> pairs;  // when the player last met the address
  std::deque<std::pair<double, Pair>> meetings;      // the same, oldest first
  std::deque<Meeting> matches;                       // oldest first, numbered from firstMatch
  uint64_t firstMatch = 0;
  std::unordered_map<uint64_t, uint64_t> latestMatch;         // of each player
  std::unordered_map<uint32_t, std::vector<NoShow>> noShows;  // by the address that never answered
  // Each address's latest match with a waiting player that no report has settled, and when each
  // was made, oldest first.
  struct Unsettled {
    uint64_t meeting;
    double at;
  };
  std::unordered_map<uint32_t, Unsettled> unsettledMatches;
  std::deque<std::pair<double, uint32_t>> unsettledOrder;
  void settle(uint64_t id, const Meeting& m);
  // When the newest waiting player of each address was registered, for as long as a report may
  // come of a match before it; and when each was heard, oldest first.
  std::unordered_map<uint32_t, double> registrations;
  std::deque<std::pair<double, uint32_t>> registrationOrder;
};
