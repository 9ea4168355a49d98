// What a host says of itself and whom it treats as the master server: the game name and version
// of the saved settings, the player name of the current profile, the master-server address.
#pragma once

#include <string>

#include "engine/core/GameVersion.h"
#include "engine/net/NetAddress.h"

struct NetSettings {
  std::string gameName = "VQ4Yorn";
  std::string gameVersion = GAME_VERSION;
  std::string oldestPeerVersion = OLDEST_PEER_VERSION;  // peers of older versions are refused
  std::string playerName;
  NetAddress masterServer;  // the default address: no datagram ever comes from it
};
