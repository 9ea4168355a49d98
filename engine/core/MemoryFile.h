// A whole data file in memory, read through the file manager (archive or disk).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MemoryFile {
 public:
  // A missing file or one that cannot be read whole is fatal.
  explicit MemoryFile(const std::string& fileName);
  // Bytes that are already in memory.
  explicit MemoryFile(const std::vector<uint8_t>& bytes);
  virtual ~MemoryFile();
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  std::unique_ptr<uint8_t[]> pData;
  uint32_t size = 0;
};
