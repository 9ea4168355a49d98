#include "tools/masterserver/PlayerScan.h"

#include <algorithm>

#include "tools/masterserver/Player.h"

namespace {

// Where the player stands in a list in order of arrival, or would stand.
std::vector<Player*>::iterator placeOf(std::vector<Player*>& players, const Player& player) {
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

Player* PlayerScan::nearest(const Player& self, bool hosts) const {
  Player* best = nullptr;
  double bestDistance = 0.0;
  for (Player* other : players) {
    if (other == &self || (hosts ? !other->listedAsHost() : !other->waiting()) || !self.mayMeet(*other))
      continue;
    double d = self.distanceTo(*other);
    // Nearest first; of equals, the one listed longer.
    if (best == nullptr || d < bestDistance) {
      best = other;
      bestDistance = d;
    }
  }
  return best;
}
