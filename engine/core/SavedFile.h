// A file that the program reads at its start and writes back later (the settings, the profiles).
// One that exists but cannot be read is never written: the save would replace what it holds with
// what this run made of nothing. One line says so, at the first save. One that reads but does not
// load whole (cut short, of another kind or version, failing its digest) is copied aside first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class SavedFile {
 public:
  // Bytes of a damaged file that are copied aside in memory at the most; a larger one stays as it is.
  static constexpr uint64_t MAX_KEPT_BYTES = 16u << 20;

  // Up to `capacity` bytes of the file into the buffer: 0 when it is missing or cannot be read.
  // `fileSize` takes the whole file's size, -1 when there is no file to read.
  uint32_t load(const std::string& path, void* buffer, uint32_t capacity, int64_t* fileSize = nullptr);
  // The file that load read does not load whole (`what` says why), so the run takes `taken` (the
  // defaults, or what it held of the record): it is copied to "<path>.bad" (over an older copy),
  // and one line (held until the log opens) names it, what was wrong, what the run took and the
  // copy. Where no copy can be made, the save leaves the file as it is and the line says that
  // instead, so nothing the player saved is lost without a copy.
  void keepDamaged(const std::string& function, const std::string& path, const std::string& what,
                   const std::string& taken = "the defaults");
  // As saveFile, unless the file could not be read or kept; `function` names the caller in the line.
  bool save(const std::string& function, const std::string& path, const void* data, size_t size);

  static std::string damagedCopyName(const std::string& path) { return path + ".bad"; }
  // Copies the file to its damaged copy's name; false with *error (an errno value) when it cannot.
  static bool copyAside(const std::string& path, int* error);

 private:
  int readError_ = 0;
  bool keepFailed_ = false;  // a damaged file that could not be copied aside
  bool noted_ = false;
};
