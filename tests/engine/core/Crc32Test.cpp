/*
 * Checks calcCRC32 against known checksums, passing each length explicitly so that a lone zero
 * byte is hashed too, and expects a negative length to give 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Crc32.h"

TEST(Crc32, StandardValues) {
  const struct {
    std::string data;
    uint32_t crc;
  } cases[] = {
      {"123456789", 0xCBF43926u},
      {"", 0u},
      {"a", 0xE8B7BE43u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
      {std::string(1, '\0'), 0xD202EF8Du},
  };
  for (const auto& c : cases)
    EXPECT_EQ(calcCRC32(c.data.data(), static_cast<int>(c.data.size())), c.crc) << c.data;
  EXPECT_EQ(calcCRC32("123", -4), 0u);
}
