// The CRC-32 of IEEE 802.3 (reflected polynomial 0xEDB88320, the value zlib's crc32 gives), which
// guards every datagram's data block.
#pragma once

#include <cstdint>

// 0 for a count of 0 or less.
uint32_t calcCRC32(const void* data, int count);
