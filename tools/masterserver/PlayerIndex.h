// Finds a partner through the players' groups, one per game name, version and keyword (only
// players of one group may meet), each with its running games and its waiting players apart. A
// small side of a group is looked at whole; a large one keeps an index of places on the globe per
// search range, searched nearest first, and its players without a location in order of arrival.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "tools/masterserver/PlayerFinder.h"

class PlayerGroup;

class PlayerIndex : public PlayerFinder {
 public:
  PlayerIndex();
  ~PlayerIndex() override;

  void update(Player& player) override;
  void remove(Player& player) override;
  bool lists(const Player& player) const override;
  Player* nearest(const Player& self, bool hosts) const override;

  size_t groupCount() const { return groups.size(); }

 private:
  PlayerGroup& groupOf(const Player& player);

  std::unordered_map<std::string, std::unique_ptr<PlayerGroup>> groups;
};
