// One member of the data archive, and the archive's layout (little-endian): a signed 32-bit entry
// count, then one 88-byte entry per member (an 80-byte NUL-terminated name, the signed 32-bit offset
// of the data from the start of the file, the 32-bit size), the data anywhere after. A name whose
// stored first byte has bit 7 set has all 80 bytes combined with NAME_MASK.
#pragma once

#include <cstdint>
#include <string>

struct WadEntry {
  static constexpr int COUNT_SIZE = 4;
  static constexpr int NAME_SIZE = 80;
  static constexpr int SIZE = 88;
  static constexpr uint8_t NAME_MASK = 0xB7;  // bit 7 set: a masked printable name reads as masked
  static_assert(NAME_MASK & 0x80);

  std::string name;
  int32_t offset = 0;
  uint32_t size = 0;
};
