#include "tools/masterserver/PlayerScan.h"

#include <algorithm>

#include "tools/masterserver/Player.h"

namespace {

// Where the player stands in a list in order of arrival, or would stand.
template <class List>
auto placeOf(List& players, const Player& player) {
  return std::lower_bound(players.begin(), players.end(), player.arrival,
                          [](const Player* p, uint64_t arrival) { return p->arrival < arrival; });
}

}  // namespace

void PlayerScan::update(Player& player) {
  // Once, in order of arrival; later changes need nothing.
  auto at = placeOf(players, player);
  if (at == players.end() || *at != &player) players.insert(at, &player);
}

void PlayerScan::remove(Player& player) {
  auto at = placeOf(players, player);
  if (at != players.end() && *at == &player) players.erase(at);
}

bool PlayerScan::lists(const Player& player) const {
  auto at = placeOf(players, player);
  return at != players.end() && *at == &player;
}

Player* PlayerScan::nearest(const Player& self, bool hosts) const {
  Player* located = nullptr;
  double locatedKm = 0.0;
  Player* other = nullptr;
  for (Player* p : players) {
    if (p == &self || (hosts ? !p->listedAsHost() : !p->waiting()) || !self.mayMeet(*p)) continue;
    if (!self.located() || !p->located()) {
      if (other == nullptr) other = p;  // in order of arrival: the first is the earliest
      continue;
    }
    double d = self.distanceTo(*p);
    // Nearest first; of equals, the one listed longer.
    if (located == nullptr || d < locatedKm) {
      located = p;
      locatedKm = d;
    }
  }
  return Player::firstChoice(located, other);
}
