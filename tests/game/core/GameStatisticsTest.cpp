/*
 * Checks that the statistics keep a fixed 88-byte little-endian layout, add up correctly and
 * refuse impossible stored values. A filled-in object and a byte image built without it form the
 * two sides of each comparison: the object is written and compared with the image, and the image,
 * whole or partly overwritten, is read back. The layout test goes through ByteRecord, whose last
 * argument is true for writing and false for reading, and the savegame test goes through Packet.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/ByteRecord.h"
#include "engine/net/Packet.h"
#include "game/core/GameStatistics.h"
#include "support/TestEngine.h"

namespace {

// Stores the low bytes of the value, least significant first, whatever the byte order of the host:
// put(image, 8, 2, 4) gives 02 00 00 00 from offset 8. The image must already reach offset +
// bytes, because the vector is indexed, not grown.
void put(std::vector<uint8_t>& image, size_t offset, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) image[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

GameStatistics sample() {
  GameStatistics s;
  s.score = 0x123456789ll;
  s.gamesPlayed = 2;
  s.gamesCompleted = 1;
  s.time = 3725.5;
  s.shotsFired = 1000;
  s.shotsImpacted = 400;
  s.missilesUsed = 3;
  s.livesLost = 4;
  s.powerupsSpawned = 5;
  s.powerupsCollected = 6;
  s.foodSpawned = 7;
  s.foodCollected = 8;
  s.coinsSpawned = 9;
  s.coinsCollected = 10;
  s.enemiesSpawned = 11;
  s.enemiesKilled = 12;
  s.enemyHealthSpawned = 13;
  s.damageDealt = 14;
  s.largestMultikill = 15;
  return s;
}

// The stored form of sample(), byte by byte.
std::vector<uint8_t> sampleImage() {
  std::vector<uint8_t> image(88, 0);
  put(image, 0, 0x123456789ull, 8);
  put(image, 8, 2, 4);
  put(image, 12, 1, 4);
  double t = 3725.5;
  uint64_t bits;
  std::memcpy(&bits, &t, 8);
  put(image, 16, bits, 8);
  const uint32_t counters[] = {1000, 400, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  // The counters begin after the score (8 bytes), two game counts (4 each) and the time (8). The
  // fifteenth ends at 24 + 15 * 4 = 84, so bytes 84 to 87 stay zero as padding.
  for (size_t i = 0; i < 15; ++i) put(image, 24 + 4 * i, counters[i], 4);
  return image;
}

TEST(GameStatistics, TheStoredEightyEightBytes) {
  GameStatistics s = sample();
  // A nonzero fill shows up every byte that writing leaves untouched, so the padding has to be
  // written as zeros too.
  std::vector<uint8_t> image(88, 0xEE);
  ByteRecord out(image.data(), image.size(), true);
  s.transfer(out);
  EXPECT_EQ(image, sampleImage());

  std::vector<uint8_t> stored = sampleImage();
  stored[85] = 0x55;  // the padding means nothing
  GameStatistics read;
  ByteRecord in(stored.data(), stored.size(), false);
  read.transfer(in);
  EXPECT_EQ(read.score, s.score);
  EXPECT_EQ(read.time, 3725.5);
  EXPECT_EQ(read.shotsImpacted, 400);
  EXPECT_EQ(read.largestMultikill, 15);
  read.clear();
  EXPECT_EQ(read.score, 0);
  EXPECT_EQ(read.damageDealt, 0);
}

TEST(GameStatistics, AddingSumsTheCountersAndKeepsTheLargestMultikill) {
  GameStatistics a, b;
  // One more than this no longer fits in 32 bits, so a score summed in 32 bits would come out as
  // 0.
  a.score = 4294967295ll;
  b.score = 1;
  a.largestMultikill = 12;
  b.largestMultikill = 7;
  a.shotsFired = 10;
  b.shotsFired = 5;
  b.gamesPlayed = 1;
  b.time = 1.5;
  a.add(b);
  EXPECT_EQ(a.score, 4294967296ll);
  EXPECT_EQ(a.largestMultikill, 12);
  EXPECT_EQ(a.shotsFired, 15);
  EXPECT_EQ(a.gamesPlayed, 1);
  EXPECT_EQ(a.time, 1.5);
  b.largestMultikill = 20;
  a.add(b);
  EXPECT_EQ(a.largestMultikill, 20);
}

TEST(GameStatistics, ASavegameRecordNoGameCanProduceFailsTheRead) {
  TestEngine engine;
  GameStatistics s = sample();
  Packet out(256);
  s.serialize(out);
  ASSERT_EQ(out.getLength(), 88);
  auto in = Packet::forReading(out.getBuffer(), out.getLength());
  GameStatistics read;
  read.serialize(*in);
  EXPECT_FALSE(in->hasFailed());
  EXPECT_EQ(read.enemiesKilled, 12);

  // The unary plus turns each lambda into a plain function pointer, which gives both the one type
  // the braced list needs.
  for (auto damage : {+[](std::vector<uint8_t>& b) { put(b, 24, 0xFFFFFFFF, 4); },  // shots fired -1
                      +[](std::vector<uint8_t>& b) { put(b, 16, 0x7FF8000000000000ull, 8); }}) {  // NaN time
    std::vector<uint8_t> bytes = sampleImage();
    damage(bytes);
    auto bad = Packet::forReading(bytes.data(), static_cast<int>(bytes.size()));
    GameStatistics kept;
    // 77 occurs nowhere in the image, so finding it afterwards shows that the refused record did
    // not overwrite this counter.
    kept.shotsFired = 77;
    kept.serialize(*bad);
    EXPECT_TRUE(bad->hasFailed());
    EXPECT_EQ(kept.shotsFired, 77);
  }
}

}  // namespace
