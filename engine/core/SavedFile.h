// A file that the program reads at its start and writes back later (the settings, the profiles).
// One that exists but cannot be read is never written: the save would replace what it holds with
// what this run made of nothing. One line says so, at the first save.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class SavedFile {
 public:
  // Up to `capacity` bytes of the file into the buffer: 0 when it is missing or cannot be read.
  uint32_t load(const std::string& path, void* buffer, uint32_t capacity);
  // As saveFile, unless the file could not be read; `function` names the caller in the line.
  bool save(const std::string& function, const std::string& path, const void* data, size_t size);

 private:
  int readError_ = 0;
  bool noted_ = false;
};
