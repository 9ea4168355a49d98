/*
 * The MD5 class is checked against known digests, whether input arrives at once or in pieces, and
 * its static digest helper against the same bytes fed by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/MD5.h"

TEST(MD5, Rfc1321TestSuite) {
  const struct {
    std::string input;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  // The empty input's digest holds the bytes 0x00, 0x04 and 0x09: each is two digits.
  for (const auto& c : cases) {
    MD5 whole;
    whole.updateString(c.input);
    EXPECT_EQ(whole.finalHex(), c.digest) << c.input;
    // Fed in uneven pieces, across the 64-byte blocks, the digest is the same.
    MD5 pieces;
    // Seven does not divide 64, so in the 80-character input the piece at offset 63 covers bytes
    // 63 to 69 and crosses the block boundary. For the empty input the loop never runs, and
    // finalHex works without any update.
    for (size_t at = 0; at < c.input.size(); at += 7) pieces.updateString(c.input.substr(at, 7));
    EXPECT_EQ(pieces.finalHex(), c.digest) << c.input;
  }
}

TEST(MD5, DigestPrefixesTheValueLittleEndian) {
  const uint8_t data[] = {'x', 'y'};
  MD5 manual;
  // The value 0x12345678 with its lowest byte first.
  const uint8_t prefix[] = {0x78, 0x56, 0x34, 0x12};
  manual.update(prefix, 4);
  manual.update(data, 2);
  uint8_t expected[16];
  manual.final(expected);
  MD5::Digest d = MD5::digest(0x12345678u, data, 2);
  EXPECT_TRUE(std::equal(d.begin(), d.end(), expected));
  // A change of one in the prefix alone must change the digest.
  EXPECT_NE(MD5::digest(0x12345679u, data, 2), d);
}
