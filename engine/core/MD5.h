// The MD5 digest of RFC 1321, unchanged; it guards the profile, savegame and high-score files.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class MD5 {
 public:
  using Digest = std::array<uint8_t, 16>;

  MD5() { init(); }

  void init();
  void update(const void* data, uint32_t count);
  void updateString(const std::string& text);  // without a terminator
  void transform(const uint8_t block[64]);
  void final(uint8_t out[16]);
  std::string finalHex();  // 32 lower-case hex digits

  // The digest of `value` as 4 little-endian bytes followed by the data.
  static Digest digest(uint32_t value, const void* data, uint32_t count);

 private:
  uint8_t buffer[64] = {};
  uint32_t count[2] = {};  // bits processed, low word first
  uint32_t state[4] = {};
};
