/*
 * Keeps each listed player on one side, running games or waiting players, of the group that its
 * heartbeat names, and searches that side alone for a partner. update moves a player only when its
 * heartbeat asks for another listing than it has. Removal goes by the listing, not by the
 * heartbeat, which may have changed since. A side is a plain vector while small and an Index when
 * large, and both follow the rules of Player::mayMeet and Player::firstChoice. Groups are made on
 * demand and erased once both sides are empty.
 */
#include "tools/masterserver/PlayerIndex.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

#include "tools/masterserver/Player.h"
#include "tools/masterserver/SphereIndex.h"

namespace {

// A side grows an index beyond this many players and drops it below a third of it.
constexpr size_t kFewPlayers = 24;

// Player::rangeKm gives a value and its class the same distance: -3 becomes 0, 1500 km, and 7
// becomes 2, unlimited.
int32_t rangeClass(const Player& p) {
  return std::clamp(p.heartbeat.searchRange, 0, 2);
}

// What decides who may meet whom, letter case of the keyword aside.
std::string groupKey(const MasterServerProtocol::Heartbeat& h) {
  // The zero byte ends the name, and version and flag have fixed lengths, so the parts stay
  // distinct as long as no name holds a zero byte.
  std::string key = h.gameName;
  key.push_back('\0');
  double version = h.gameVersion + 0.0;  // -0 and 0 are one version
  char bytes[sizeof version];
  std::memcpy(bytes, &version, sizeof version);
  key.append(bytes, sizeof bytes);
  key.push_back(h.keywordMatch ? '\1' : '\0');
  // Without keyword matching the keyword stays out of the key, as Player::mayMeet does not compare
  // it then.
  if (h.keywordMatch)
    for (char c : h.keyword) key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  return key;
}

// The nearer of two answers; of equals, the earlier registered.
void keepNearer(Player*& best, double& bestKm, Player* other, double otherKm) {
  if (other == nullptr) return;
  if (best == nullptr || otherKm < bestKm || (otherKm == bestKm && other->arrival < best->arrival)) {
    best = other;
    bestKm = otherKm;
  }
}

Player* firstOtherThan(const std::map<uint64_t, Player*>& byArrival, const Player* skip) {
  for (const auto& [arrival, p] : byArrival)
    if (p != skip) return p;
  return nullptr;
}

// The running games or the waiting players of one group.
class Side {
 public:
  void add(Player& p) {
    if (!index) {
      few.push_back(&p);
      // The 25th player builds the index and only a fall to 7 drops it, so a side near one limit
      // does not keep rebuilding.
      if (few.size() > kFewPlayers) grow();
      return;
    }
    index->add(p);
  }

  void remove(Player& p) {
    if (!index) {
      auto at = std::find(few.begin(), few.end(), &p);
      // The last entry fills the gap, so few is in no fixed order and nearest has to compare
      // arrivals.
      if (at != few.end()) {
        *at = few.back();
        few.pop_back();
      }
      return;
    }
    index->remove(p);
    if (index->all.size() < kFewPlayers / 3) shrink();
  }

  bool empty() const { return index ? index->all.empty() : few.empty(); }

  Player* nearest(const Player& self, bool keywordGroup) const {
    if (index) return index->nearest(self, keywordGroup);
    // Few enough to look at each, by the very rules.
    Player* located = nullptr;
    double locatedKm = 0.0;
    Player* earliest = nullptr;
    for (Player* other : few) {
      if (other == &self || !self.mayMeet(*other)) continue;
      if (self.located() && other->located())
        keepNearer(located, locatedKm, other, self.distanceTo(*other));
      else if (earliest == nullptr || other->arrival < earliest->arrival)
        earliest = other;
    }
    return Player::firstChoice(located, earliest);
  }

 private:
  // The maps are keyed by arrival, so it must be unique and stay unchanged while a player is
  // listed. add and remove both read p.listing, which must be the same at both calls.
  struct Index {
    SphereIndex located[3];                 // by the players' own search range
    std::map<uint64_t, Player*> unlocated;  // by arrival
    std::map<uint64_t, Player*> all;        // by arrival

    void add(Player& p) {
      all.emplace(p.arrival, &p);
      if (p.listing.located)
        located[p.listing.range].insert(p, p.listing.at);
      else
        unlocated.emplace(p.arrival, &p);
    }

    void remove(Player& p) {
      all.erase(p.arrival);
      if (p.listing.located)
        located[p.listing.range].erase(p, p.listing.at);
      else
        unlocated.erase(p.arrival);
    }

    Player* nearest(const Player& self, bool keywordGroup) const {
      // Without a location it meets everyone of the group, all as far: the earliest.
      if (!self.located()) return firstOtherThan(all, &self);
      Player* best = nullptr;
      double bestKm = 0.0;
      // Players of one range class share one limit, so each class takes a single search: a player
      // of range 1 searches 1500, 5000 and 5000 km. In a keyword group distance rules nobody out.
      for (int32_t r = 0; r < 3; ++r) {
        double limit = keywordGroup
                           ? std::numeric_limits<double>::infinity()
                           : std::min(Player::rangeKm(self.heartbeat.searchRange), Player::rangeKm(r));
        double km = 0.0;
        Player* found = located[r].nearest(self.heartbeat.location, limit, &self, &km);
        keepNearer(best, bestKm, found, km);
      }
      return Player::firstChoice(best, firstOtherThan(unlocated, &self));
    }
  };

  void grow() {
    index = std::make_unique<Index>();
    for (Player* p : few) index->add(*p);
    few.clear();
    few.shrink_to_fit();
  }

  void shrink() {
    for (const auto& [arrival, p] : index->all) few.push_back(p);
    index.reset();
  }

  std::vector<Player*> few;
  std::unique_ptr<Index> index;
};

}  // namespace

class PlayerGroup {
 public:
  explicit PlayerGroup(const std::string& key) : key(key) {}
  bool empty() const { return hosts.empty() && waiting.empty(); }

  // Refers to the key in the map's node, which rehashing does not move, so it holds until the
  // group is erased.
  const std::string& key;  // the index's own
  bool keywordGroup = false;
  Side hosts, waiting;
};

// Defined here because the map's unique_ptr needs the complete PlayerGroup to destroy it.
PlayerIndex::PlayerIndex() = default;
PlayerIndex::~PlayerIndex() = default;

PlayerGroup& PlayerIndex::groupOf(const Player& player) {
  std::string key = groupKey(player.heartbeat);
  if (player.listing.group != nullptr && player.listing.group->key == key) return *player.listing.group;
  // The entry is made with a null pointer first, as the group needs a reference to the stored key.
  auto [at, made] = groups.try_emplace(std::move(key));
  if (made) {
    at->second = std::make_unique<PlayerGroup>(at->first);
    at->second->keywordGroup = player.heartbeat.keywordMatch;
  }
  return *at->second;
}

void PlayerIndex::update(Player& player) {
  if (!player.waiting() && !player.listedAsHost()) {
    remove(player);
    return;
  }
  PlayerGroup& group = groupOf(player);
  Player::Listing wanted{&group, !player.waiting(), rangeClass(player), player.located(),
                         player.heartbeat.location};
  const Player::Listing& was = player.listing;
  // An unlocated player's coordinates are left out: they do not affect where it is listed.
  if (was.group == wanted.group && was.host == wanted.host && was.range == wanted.range &&
      was.located == wanted.located &&
      (!wanted.located || (was.at.x == wanted.at.x && was.at.y == wanted.at.y && was.at.z == wanted.at.z)))
    return;
  // was refers to player.listing, which is overwritten below, so the old group is saved first. The
  // order matters: remove needs the old listing and add the new one.
  PlayerGroup* old = was.group;
  if (old != nullptr) (was.host ? old->hosts : old->waiting).remove(player);
  player.listing = wanted;
  (wanted.host ? group.hosts : group.waiting).add(player);
  // Erased by iterator, since the key passed to find lives in the very node that goes.
  if (old != nullptr && old != &group && old->empty()) groups.erase(groups.find(old->key));
}

void PlayerIndex::remove(Player& player) {
  PlayerGroup* group = player.listing.group;
  if (group == nullptr) return;
  (player.listing.host ? group->hosts : group->waiting).remove(player);
  player.listing = Player::Listing();
  if (group->empty()) groups.erase(groups.find(group->key));
}

bool PlayerIndex::lists(const Player& player) const {
  return player.listing.group != nullptr;
}

Player* PlayerIndex::nearest(const Player& self, bool hosts) const {
  const PlayerGroup* group = self.listing.group;
  // A player that is not listed, such as a running game without open places, can still search: its
  // group is found by key.
  if (group == nullptr) {
    auto found = groups.find(groupKey(self.heartbeat));
    if (found == groups.end()) return nullptr;
    group = found->second.get();
  }
  return (hosts ? group->hosts : group->waiting).nearest(self, group->keywordGroup);
}
