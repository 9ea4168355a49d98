// What one worker of a load run plays against the master server: its share of the players, their
// heartbeats, the joins and the silences, and where the master server listens.
#pragma once

#include <cstdint>

struct LoadPlan {
  uint32_t masterIp = 0;  // as the socket calls take it
  uint16_t masterPort = 0;
  int players = 0;      // in the whole run
  int firstPlayer = 0;  // this worker's share: [firstPlayer, endPlayer)
  int endPlayer = 0;
  int worker = 0;
  double hostShare = 0.3;          // running games with room; the rest wait for a friend each
  double interval = 30.0;          // between a player's heartbeats
  double seconds = 40.0;           // of steady play after registration
  double joinsPerSecond = 0.0;     // this worker's
  double silencesPerSecond = 0.0;  // this worker's
  uint32_t seed = 1;
};
