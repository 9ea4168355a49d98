// A fixed-layout record image in a byte buffer, read or written field by field at the offsets of
// its layout (little-endian, a bool is one byte that reads true when it is not 0). One transfer
// routine per record serves both directions; the image, not the objects, meets the file.
#pragma once

#include <cstddef>
#include <cstdint>

class ByteRecord {
 public:
  ByteRecord(uint8_t* image, size_t size, bool writing) : image(image), size(size), writing(writing) {}

  bool isWriting() const { return writing; }
  // The part of the image from `offset` on, of `length` bytes, as a record of its own.
  ByteRecord sub(size_t offset, size_t length) const;

  void i32(size_t offset, int32_t& value);
  void u32(size_t offset, uint32_t& value);
  void i64(size_t offset, int64_t& value);
  void f32(size_t offset, float& value);
  void f64(size_t offset, double& value);
  void boolean(size_t offset, bool& value);
  void bytes(size_t offset, void* data, size_t n);
  // A NUL-terminated text of a fixed field: the whole field travels, and a field read always ends
  // in a terminator, even when the image held none.
  void text(size_t offset, char* field, size_t n);

 private:
  uint8_t* at(size_t offset, size_t n) const;

  uint8_t* image;
  size_t size;
  bool writing;
};
