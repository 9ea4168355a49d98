// Finds a partner by looking at every registered player in their order of arrival, as the first
// master server did: the reference that the index is tested against, and kept for comparison
// (--scan). Its cost grows with the number of players for every heartbeat.
#pragma once

#include <vector>

#include "tools/masterserver/PlayerFinder.h"

class PlayerScan : public PlayerFinder {
 public:
  void update(Player& player) override;
  void remove(Player& player) override;
  bool lists(const Player& player) const override;
  Player* nearest(const Player& self, bool hosts) const override;

 private:
  std::vector<Player*> players;  // in order of arrival
};
