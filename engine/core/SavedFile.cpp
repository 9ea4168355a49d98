#include "engine/core/SavedFile.h"

#include <cerrno>
#include <cstring>

#include "engine/core/SaveFile.h"
#include "platform/Fs.h"

uint32_t SavedFile::load(const std::string& path, void* buffer, uint32_t capacity) {
  readError_ = 0;
  try {
    return plat::fs::File::openRead(path)->read(buffer, capacity);
  } catch (const plat::fs::FileException& e) {
    if (e.cause != plat::fs::FileException::NotFound) readError_ = e.error;
    return 0;
  }
}

bool SavedFile::save(const std::string& function, const std::string& path, const void* data, size_t size) {
  if (readError_ == 0) return saveFile(function, path, data, size);
  if (!noted_)
    noteSaveProblem(function,
                    "Could not read " + path + " (" + std::strerror(readError_) +
                        ") at the start; it is left as it is and this run's changes are not saved.");
  noted_ = true;
  return false;
}
