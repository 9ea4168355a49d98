// How the master server finds a player's partner among the running games that may take a joiner,
// or among the waiting players: of those it may meet, the first by Player::firstChoice.
// The master server tells it of every change that may list a player or take it off the list.
#pragma once

class Player;

class PlayerFinder {
 public:
  virtual ~PlayerFinder() = default;
  // A player was registered, or its heartbeat or its held places changed.
  virtual void update(Player& player) = 0;
  virtual void remove(Player& player) = 0;
  virtual bool lists(const Player& player) const = 0;
  virtual Player* nearest(const Player& self, bool hosts) const = 0;
};
