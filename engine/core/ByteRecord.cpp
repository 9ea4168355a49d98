/*
 * Moves fields between variables and a byte image at fixed offsets. The writing flag sets the
 * direction, so one sequence of calls can both save and load a record. Every access passes the
 * bounds check in at(), and numbers are stored low byte first whatever the machine's own order.
 */
#include "engine/core/ByteRecord.h"

#include <cstring>

#include "engine/core/ErrorManager.h"

// Comparing n with the space left avoids a sum that could wrap: with size 8, offset 6 and n 4, 4
// exceeds 2 and the check fails.
uint8_t* ByteRecord::at(size_t offset, size_t n) const {
  // Layouts are the program's own: a field outside its record is a fault of the code.
  KIV_ASSERT_AS(offset <= size && n <= size - offset, "offset+n<=size");
  return image + offset;
}

ByteRecord ByteRecord::sub(size_t offset, size_t length) const {
  return ByteRecord(at(offset, length), length, writing);
}

// 0x12345678 is stored as 78 56 34 12.
void ByteRecord::u32(size_t offset, uint32_t& value) {
  uint8_t* p = at(offset, 4);
  if (writing) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
  } else {
    value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(p[i]) << (8 * i);
  }
}

void ByteRecord::i32(size_t offset, int32_t& value) {
  uint32_t u = static_cast<uint32_t>(value);
  u32(offset, u);
  value = static_cast<int32_t>(u);
}

void ByteRecord::i64(size_t offset, int64_t& value) {
  uint64_t u = static_cast<uint64_t>(value);
  uint32_t lo = static_cast<uint32_t>(u), hi = static_cast<uint32_t>(u >> 32);
  u32(offset, lo);
  u32(offset + 4, hi);
  value = static_cast<int64_t>(static_cast<uint64_t>(hi) << 32 | lo);
}

// Copies the bit pattern, so no value is rounded or converted.
void ByteRecord::f32(size_t offset, float& value) {
  uint32_t u;
  std::memcpy(&u, &value, 4);
  u32(offset, u);
  std::memcpy(&value, &u, 4);
}

void ByteRecord::f64(size_t offset, double& value) {
  int64_t u;
  std::memcpy(&u, &value, 8);
  i64(offset, u);
  std::memcpy(&value, &u, 8);
}

// Any byte other than 0 reads as true.
void ByteRecord::boolean(size_t offset, bool& value) {
  uint8_t* p = at(offset, 1);
  if (writing)
    *p = value ? 1 : 0;
  else
    value = *p != 0;
}

void ByteRecord::bytes(size_t offset, void* data, size_t n) {
  uint8_t* p = at(offset, n);
  if (n == 0) return;
  if (writing)
    std::memcpy(p, data, n);
  else
    std::memcpy(data, p, n);
}

// Reading overwrites the last byte with a terminator, so a 16-byte field yields at most 15
// characters; writing stores all n bytes as they are.
void ByteRecord::text(size_t offset, char* field, size_t n) {
  bytes(offset, field, n);
  if (!writing && n > 0) field[n - 1] = '\0';
}
