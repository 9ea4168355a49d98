// The counters the game keeps about play: per wave, per star system, per game and per profile.
// 84 bytes of data stored in 88 (the last 4 are padding) in the profile file and the savegames.
#pragma once

#include <cstddef>
#include <cstdint>

class ByteRecord;
class Packet;

class GameStatistics {
 public:
  static constexpr size_t DATA_SIZE = 84;
  static constexpr size_t STORED_SIZE = 88;

  void clear();
  // Every counter grows by the other's, the score as a 64-bit sum; the largest multi-kill is the larger.
  void add(const GameStatistics& other);

  // The stored 88 bytes, both ways; the padding is written as zeros.
  void transfer(ByteRecord& record);
  // The 88 bytes in a savegame, both ways. A record read with a value no game can produce (see
  // isValid) fails the packet.
  void serialize(Packet& packet);
  // The time is a finite number of seconds and no counter is negative.
  bool isValid() const;
  // What isValid refuses becomes 0.
  void clamp();

  int64_t score = 0;
  int32_t gamesPlayed = 0;
  int32_t gamesCompleted = 0;
  double time = 0.0;
  int32_t shotsFired = 0;
  int32_t shotsImpacted = 0;
  int32_t missilesUsed = 0;
  int32_t livesLost = 0;
  int32_t powerupsSpawned = 0;
  int32_t powerupsCollected = 0;
  int32_t foodSpawned = 0;
  int32_t foodCollected = 0;
  int32_t coinsSpawned = 0;
  int32_t coinsCollected = 0;
  int32_t enemiesSpawned = 0;
  int32_t enemiesKilled = 0;
  int32_t enemyHealthSpawned = 0;
  int32_t damageDealt = 0;
  int32_t largestMultikill = 0;
};
