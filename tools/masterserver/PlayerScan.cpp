#include "tools/masterserver/PlayerScan.h"

#include <algorithm>

#include "tools/masterserver/Player.h"

void PlayerScan::update(Player& player) {
  // Registration comes first, in order of arrival; later changes need nothing.
  if (player.arrival <= newest) return;
  players.push_back(&player);
  newest = player.arrival;
}

void PlayerScan::remove(Player& player) {
  auto at = std::find(players.begin(), players.end(), &player);
  if (at != players.end()) players.erase(at);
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
