// What the master server's recent matches rule out. The players of one IP address take part in at
// most so many matches a minute: a bucket of that many for each address, which fills again at that
// pace, so that a household's players meet as often as they need, and one address's players that
// register again the moment they are matched take no more. And a waiting player is not matched
// again, for PAIR_PAUSE, with the IP address that it met: a game whose partner never answered
// comes back to wait for another. A running game is not held to that, as it takes the players of
// one household one after another. Both memories are bounded: past MEMORY the oldest goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <utility>

class Player;

class MatchHistory {
 public:
  static constexpr double PERIOD = 60.0;
  static constexpr double PAIR_PAUSE = 300.0;
  static constexpr size_t MEMORY = 65536;

  explicit MatchHistory(int perMinute);

  // Whether the players of the address may take part in a match now.
  bool allows(uint32_t ip, double now) const;
  // Whether the two may meet: neither of them waits after meeting the other's address lately.
  bool mayMeet(const Player& a, const Player& b, double now) const;
  // A match of the two: a match for each side's address, and each side has met the other's.
  void record(const Player& a, const Player& b, double now);
  // What lies further back than both memories reach. The time never goes back.
  void forgetOld(double now);

  size_t addressesRemembered() const { return buckets.size(); }
  size_t pairsRemembered() const { return pairs.size(); }

 private:
  struct Bucket {
    double level = 0.0;  // matches left; -1 at the least
    double at = 0.0;     // when it had that level
  };
  // A player (its IP address and port) and an IP address that it met.
  struct Pair {
    uint64_t player;
    uint32_t met;
    bool operator==(const Pair& other) const { return player == other.player && met == other.met; }
  };
  struct PairHash {
    size_t operator()(const Pair& p) const;
  };

  double levelOf(const Bucket& b, double now) const;
  void charge(uint32_t ip, double now);
  void remember(const Player& player, uint32_t met, double now);
  void dropOldestMeeting();
  static uint64_t keyOf(const Player& player);

  double perMinute;
  std::unordered_map<uint32_t, Bucket> buckets;      // only those that are not full
  std::deque<std::pair<double, uint32_t>> charges;   // when each bucket is to be looked at, oldest first
  std::unordered_map<Pair, double, PairHash> pairs;  // when the player last met the address
  std::deque<std::pair<double, Pair>> meetings;      // the same, oldest first
};
