// What the tests read of a role's game world: its root, a player's record and ship by the node
// that owns them.
#pragma once

#include <cstdint>

#include "engine/net/NetRole.h"
#include "game/core/PlayerInfo.h"
#include "game/core/PlayerObject.h"
#include "game/core/RootObject.h"

inline RootObject* rootOf(NetRole& role) {
  return dynamic_cast<RootObject*>(role.root);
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
