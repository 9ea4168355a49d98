// What the tests read of a role's game world: its root and game controller, a player's record and
// ship by the node that owns them.
#pragma once

#include <cstdint>

#include "engine/net/NetRole.h"
#include "game/core/GameController.h"
#include "game/core/PlayerInfo.h"
#include "game/core/PlayerObject.h"
#include "game/core/RootObject.h"

inline RootObject* rootOf(NetRole& role) {
  return dynamic_cast<RootObject*>(role.root);
}

// The role's game controller; none before the role has its root.
inline GameController* controllerOf(NetRole& role) {
  RootObject* root = rootOf(role);
  return root != nullptr ? root->getGameController() : nullptr;
}

// What the role's game has counted so far: a wave's counts go on into the game's only as it ends.
inline GameStatistics countedSoFar(NetRole& role) {
  GameController* gc = controllerOf(role);
  GameStatistics counted = gc->waveStats;
  counted.add(gc->gameStats);
  return counted;
}

inline PlayerInfo* playerOf(NetRole& role, uint32_t owner) {
  RootObject* root = rootOf(role);
  return root != nullptr ? root->findPlayerInfo(owner) : nullptr;
}

inline PlayerObject* shipOf(NetRole& role, uint32_t owner) {
  PlayerInfo* player = playerOf(role, owner);
  return player != nullptr ? static_cast<PlayerObject*>(player->ship.get()) : nullptr;
}

// The role current for the scope.
struct OnRole {
  explicit OnRole(NetRole& r) : saved(currentNetRole) { currentNetRole = &r; }
  ~OnRole() { currentNetRole = saved; }
  NetRole* saved;
};

// The game held still at its start, for the tests that drive it themselves: no story over it and
// no state of the game's flow pending. The server's role must be current; before any client joins.
inline void holdGame(RootObject* root) {
  if (root->getOverlay() != nullptr) root->removeOverlay();
  GameController* gc = root->getGameController();
  gc->state = 0;
  gc->pending = 0;
  gc->delay = 0.0;
}
