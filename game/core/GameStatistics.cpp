/*
 * Sums, stores and checks play counters. One table of member pointers drives the loops in add,
 * transfer, isValid and clamp, so a 32-bit counter listed there is covered by all four. Saving and
 * loading share transfer, with the record's direction deciding which way the values go; serialize
 * wraps it in a fixed-size image.
 */
#include "game/core/GameStatistics.h"

#include <cmath>
#include <iterator>

#include "engine/core/ByteRecord.h"
#include "engine/net/Packet.h"

namespace {

// The 32-bit counters after the time, in their stored order from offset 24 on.
constexpr int32_t GameStatistics::*kCounters[] = {
    &GameStatistics::shotsFired,         &GameStatistics::shotsImpacted,   &GameStatistics::missilesUsed,
    &GameStatistics::livesLost,          &GameStatistics::powerupsSpawned, &GameStatistics::powerupsCollected,
    &GameStatistics::foodSpawned,        &GameStatistics::foodCollected,   &GameStatistics::coinsSpawned,
    &GameStatistics::coinsCollected,     &GameStatistics::enemiesSpawned,  &GameStatistics::enemiesKilled,
    &GameStatistics::enemyHealthSpawned, &GameStatistics::damageDealt,     &GameStatistics::largestMultikill};
// Fifteen counters give 24 + 4 * 15 = 84. A missing entry stops the build, but a wrong order does
// not.
static_assert(24 + 4 * std::size(kCounters) == GameStatistics::DATA_SIZE);

// Career counters only grow; in 32 bits they wrap around rather than overflow.
int32_t wrappingSum(int32_t a, int32_t b) {
  // Signed overflow is undefined, unsigned is not: 2147483647 + 1 becomes -2147483648.
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

void GameStatistics::clear() {
  *this = GameStatistics();
}

void GameStatistics::add(const GameStatistics& other) {
  // Taken before the loop, which sums largestMultikill along with the rest. For 3 and 5 the loop
  // leaves 8, and the last line puts back 5.
  int32_t multikill = largestMultikill > other.largestMultikill ? largestMultikill : other.largestMultikill;
  score = static_cast<int64_t>(static_cast<uint64_t>(score) + static_cast<uint64_t>(other.score));
  gamesPlayed = wrappingSum(gamesPlayed, other.gamesPlayed);
  gamesCompleted = wrappingSum(gamesCompleted, other.gamesCompleted);
  time += other.time;
  for (auto counter : kCounters) this->*counter = wrappingSum(this->*counter, other.*counter);
  largestMultikill = multikill;
}

void GameStatistics::transfer(ByteRecord& record) {
  record.i64(0, score);
  record.i32(8, gamesPlayed);
  record.i32(12, gamesCompleted);
  record.f64(16, time);
  // Runs from 24 to 80 in steps of 4, so reordering the table would change the stored format.
  size_t offset = 24;
  for (auto counter : kCounters) {
    record.i32(offset, this->*counter);
    offset += 4;
  }
  uint8_t padding[4] = {};
  record.bytes(DATA_SIZE, padding, sizeof padding);
}

void GameStatistics::serialize(Packet& packet) {
  uint8_t image[STORED_SIZE] = {};
  if (packet.isWriting) {
    ByteRecord out(image, sizeof image, true);
    transfer(out);
  }
  packet.doBytes(image, sizeof image);
  if (packet.isWriting || packet.hasFailed()) return;
  // Reads into a temporary, so a refused record leaves this object's counters as they were.
  GameStatistics read;
  ByteRecord in(image, sizeof image, false);
  read.transfer(in);
  if (!read.isValid()) {
    packet.markFailed();
    return;
  }
  *this = read;
}

bool GameStatistics::isValid() const {
  bool valid = std::isfinite(time) && time >= 0.0 && gamesPlayed >= 0 && gamesCompleted >= 0;
  for (auto counter : kCounters) valid = valid && this->*counter >= 0;
  return valid;
}

void GameStatistics::clamp() {
  // NaN compares false with 0.0, so the finite test is needed to catch it.
  if (!std::isfinite(time) || time < 0.0) time = 0.0;
  if (gamesPlayed < 0) gamesPlayed = 0;
  if (gamesCompleted < 0) gamesCompleted = 0;
  for (auto counter : kCounters)
    if (this->*counter < 0) this->*counter = 0;
}
