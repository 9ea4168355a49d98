/*
 * Guards a file between its load and its later save. Loading records a read error, keepDamaged
 * records a failed copy, and either one makes save refuse to write. The same object must therefore
 * serve load, keepDamaged and save, in that order.
 */
#include "engine/core/SavedFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/core/SaveFile.h"
#include "platform/Fs.h"

uint32_t SavedFile::load(const std::string& path, void* buffer, uint32_t capacity, int64_t* fileSize) {
  readError_ = 0;
  keepFailed_ = false;
  if (fileSize != nullptr) *fileSize = -1;
  try {
    std::unique_ptr<plat::fs::File> file = plat::fs::File::openRead(path);
    // Taken before the read, so a caller can see that the file is larger than its buffer.
    if (fileSize != nullptr) *fileSize = static_cast<int64_t>(file->length());
    return file->read(buffer, capacity);
  } catch (const plat::fs::FileException& e) {
    // A missing file is no error: readError_ stays 0 and save may create it.
    if (e.cause != plat::fs::FileException::NotFound) readError_ = e.error;
    return 0;
  }
}

bool SavedFile::copyAside(const std::string& path, int* error) {
  *error = 0;
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  std::vector<uint8_t> bytes;
  // The limit is 16777216 bytes, and a file of exactly that size is still copied. If the size
  // query fails, the read below is tried anyway.
  if (!ec && size > MAX_KEPT_BYTES)
    *error = EFBIG;
  else if (!plat::fs::readWholeFile(path, &bytes))
    *error = errno != 0 ? errno : EIO;
  else
    plat::fs::writeFileAtomic(damagedCopyName(path), bytes.data(), bytes.size(), error);
  return *error == 0;
}

void SavedFile::keepDamaged(const std::string& function, const std::string& path, const std::string& what,
                            const std::string& taken) {
  int error = 0;
  keepFailed_ = !copyAside(path, &error);
  const std::string head = path + " does not load whole (" + what + "): this run uses " + taken;
  const std::string copy = damagedCopyName(path);
  Logger::logWhenOpen(function, keepFailed_
                                    ? head + "; it cannot be kept as " + copy + " (" + std::strerror(error) +
                                          "), so it is left as it is and this run's changes are not saved."
                                    : head + ", and the file is kept as " + copy + ".");
}

bool SavedFile::save(const std::string& function, const std::string& path, const void* data, size_t size) {
  if (readError_ == 0 && !keepFailed_) return saveFile(function, path, data, size);
  // A failed copy was already reported by keepDamaged, so only the read error is noted here, and
  // only once.
  if (!noted_ && readError_ != 0)
    noteSaveProblem(function,
                    "Could not read " + path + " (" + std::strerror(readError_) +
                        ") at the start; it is left as it is and this run's changes are not saved.");
  noted_ = true;
  return false;
}
