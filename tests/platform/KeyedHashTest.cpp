/*
 * Checks the keyed hash against known SipHash-2-4 values, then checks that its result depends on
 * the key. Both tests start from the same fixed key, so their results are repeatable.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/KeyedHash.h"

namespace {

plat::crypto::KeyedHash::Key countingKey() {
  plat::crypto::KeyedHash::Key key{};
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(i);
  return key;
}

}  // namespace

// The algorithm's published vectors: key 00..0f, the message 00, 01, ... of each length.
TEST(KeyedHash, GivesTheReferenceValuesOfSipHash24) {
  plat::crypto::KeyedHash hash(countingKey());
  ASSERT_TRUE(hash.usable());
  // Each case hashes a prefix of this one buffer. Length 0 covers the empty message, 8 exactly one
  // full block, and 15 one block with seven bytes left over.
  std::vector<uint8_t> message(64);
  for (size_t i = 0; i < message.size(); ++i) message[i] = static_cast<uint8_t>(i);
  const struct {
    size_t length;
    uint64_t value;
  } cases[] = {{0, 0x726fdb47dd0e0e31ull},
               {1, 0x74f839c593dc67fdull},
               {8, 0x93f5f5799a932462ull},
               {15, 0xa129ca6149be45e5ull},
               {63, 0x958a324ceb064572ull}};
  for (const auto& c : cases) EXPECT_EQ(hash(message.data(), c.length), c.value) << c.length;
  EXPECT_EQ(hash(message.data(), 15), 0xa129ca6149be45e5ull) << "each value starts afresh";
}

TEST(KeyedHash, AnotherKeyGivesAnotherValue) {
  plat::crypto::KeyedHash::Key other = countingKey();
  // Only the lowest bit of the last key byte changes, from 15 to 14.
  other[15] ^= 1;
  const uint8_t message[6] = {127, 0, 0, 1, 0x59, 0xE6};
  EXPECT_NE(plat::crypto::KeyedHash(countingKey())(message, 6), plat::crypto::KeyedHash(other)(message, 6));
}
