/*
 * Computes an MD5 digest over input that may come in pieces. update gathers bytes in buffer and
 * hands each full 64-byte block to transform, which folds it into state; count keeps the total
 * length in bits. final appends the padding and the length through that same update, so it changes
 * the object: init must run before another message is digested.
 */
#include "engine/core/MD5.h"

#include <cstring>

namespace {

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

uint32_t rotl(uint32_t x, int n) {
  // n must be 1 to 31, since a shift by 32 is undefined; the table holds 4 to 23.
  return (x << n) | (x >> (32 - n));
}

void putLE32(uint8_t* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

void MD5::init() {
  count[0] = count[1] = 0;
  state[0] = 0x67452301;
  state[1] = 0xefcdab89;
  state[2] = 0x98badcfe;
  state[3] = 0x10325476;
}

void MD5::transform(const uint8_t block[64]) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i)
    x[i] = block[4 * i] | (block[4 * i + 1] << 8) | (block[4 * i + 2] << 16) |
           (static_cast<uint32_t>(block[4 * i + 3]) << 24);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    int round = i / 16;
    uint32_t f;
    int g;
    switch (round) {
      case 0:
        f = (b & c) | (~b & d);
        g = i;
        break;
      case 1:
        f = (b & d) | (c & ~d);
        // The word order changes with the round: here i = 16, 17, 18 read words 1, 6, 11.
        g = (5 * i + 1) % 16;
        break;
      case 2:
        f = b ^ c ^ d;
        g = (3 * i + 5) % 16;
        break;
      default:
        f = c ^ (b | ~d);
        g = (7 * i) % 16;
        break;
    }
    uint32_t next = b + rotl(a + f + kSine[i] + x[g], kShift[round][i % 4]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

void MD5::update(const void* data, uint32_t n) {
  const auto* in = static_cast<const uint8_t*>(data);
  uint32_t index = (count[0] >> 3) & 0x3F;
  // The shift loses the top three bits of n, which n >> 29 adds to the high word; a sum smaller
  // than before means a carry. For n = 0x20000000 the low word gains 0 and the high word 1.
  uint32_t bitsLow = count[0] + (n << 3);
  if (bitsLow < count[0]) ++count[1];
  count[0] = bitsLow;
  count[1] += n >> 29;

  uint32_t room = 64 - index;
  uint32_t i = 0;
  // With 60 bytes waiting and n = 10, room is 4: four bytes complete the block and the other six
  // start the next one.
  if (n >= room) {
    std::memcpy(buffer + index, in, room);
    transform(buffer);
    for (i = room; i + 63 < n; i += 64) transform(in + i);
    index = 0;
  }
  if (n > i) std::memcpy(buffer + index, in + i, n - i);
}

void MD5::updateString(const std::string& text) {
  update(text.data(), static_cast<uint32_t>(text.size()));
}

void MD5::final(uint8_t out[16]) {
  uint8_t bits[8];
  // Saved before the padding, because update counts those bytes too.
  putLE32(bits, count[0]);
  putLE32(bits + 4, count[1]);
  static const uint8_t kPadding[64] = {0x80};
  uint32_t index = (count[0] >> 3) & 0x3F;
  // Brings the length to 56 modulo 64, leaving 8 bytes for the bit count: index 3 gives 53, index
  // 60 gives 60. At least one byte is added.
  uint32_t padLength = index < 56 ? 56 - index : 120 - index;
  update(kPadding, padLength);
  update(bits, 8);
  for (int i = 0; i < 4; ++i) putLE32(out + 4 * i, state[i]);
}

std::string MD5::finalHex() {
  uint8_t d[16];
  final(d);
  static const char kHex[] = "0123456789abcdef";
  std::string s;
  for (uint8_t b : d) {
    s += kHex[b >> 4];
    s += kHex[b & 0xF];
  }
  return s;
}

MD5::Digest MD5::digest(uint32_t value, const void* data, uint32_t n) {
  MD5 md5;
  uint8_t prefix[4];
  putLE32(prefix, value);
  md5.update(prefix, 4);
  md5.update(data, n);
  Digest out;
  md5.final(out.data());
  return out;
}
