/*
 * Loads a whole file, or copies a byte vector, into a heap buffer that the object owns, with size
 * giving its length.
 */
#include "engine/core/MemoryFile.h"

#include <cstring>

#include "engine/core/ErrorManager.h"
#include "engine/core/FileManager.h"
#include "engine/core/Kiv.h"
#include "platform/Fs.h"

MemoryFile::MemoryFile(const std::string& fileName) {
  std::unique_ptr<plat::fs::File> file = kiv->pFileManager->open(fileName, &size);
  pData.reset(new uint8_t[size]);
  uint32_t got = file->read(pData.get(), size);
  if (got != size) KIV_ERROR("File '%s' could not be read (%u of %u bytes).", fileName.c_str(), got, size);
}

MemoryFile::MemoryFile(const std::vector<uint8_t>& bytes)
    : pData(new uint8_t[bytes.size()]), size(static_cast<uint32_t>(bytes.size())) {
  // An empty vector's data() may be null, which memcpy must not be given.
  if (size > 0) std::memcpy(pData.get(), bytes.data(), size);
}

MemoryFile::~MemoryFile() = default;
