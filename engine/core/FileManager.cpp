/*
 * Finds data files by name, loose on disk or as entries of one archive, and returns them opened.
 * Both archive loaders fill the directory through readDirectory; one ends the program on damage,
 * the other reports it. After that, open and fileExists choose between archive and disk by the two
 * flags. An archive entry comes back as a new handle on the whole archive, placed at the entry's
 * offset, so the reader must stop after the reported size by itself.
 */
#include "engine/core/FileManager.h"

#include <cstring>

#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "platform/Fs.h"

KIV_REGISTER_CLASS(FileManager, FileManager, Plain, nullptr);

namespace {

int32_t readLE32(const uint8_t* p) {
  // The top byte is widened to unsigned before its shift, since 0x80 or more shifted by 24 does
  // not fit a signed int. Four bytes of 0xFF give -1.
  return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

}  // namespace

FileManager::FileManager() {
  KIV_LOG("Starting...");
  KIV_LOG("Started.");
}

FileManager::~FileManager() = default;

void FileManager::useWad(const std::string& fileName) {
  wadFilename = fileName;
  if (fileName.empty()) {
    bUsingWad = false;
    return;
  }
  // readDirectory only appends, so entries of an earlier archive must go first.
  directory.clear();
  std::unique_ptr<plat::fs::File> file = openDisk(fileName);
  const std::string damage = readDirectory(*file);
  // KIV_ERROR does not return, so the flag below is set only for a whole directory.
  if (!damage.empty()) KIV_ERROR("Archive '%s' is damaged: %s", fileName.c_str(), damage.c_str());
  bUsingWad = true;
}

bool FileManager::useWadIfWhole(const std::string& fileName, std::string* problem) {
  // Switched off first, so that every early return leaves no archive in use. wadFilename changes
  // only on success.
  bUsingWad = false;
  directory.clear();
  if (!fileExistsDisk(fileName)) {
    *problem = "does not exist.";
    return false;
  }
  std::unique_ptr<plat::fs::File> file;
  try {
    // Opened directly, because openDisk would turn the exception into a fatal error.
    file = plat::fs::File::openRead(fileName);
  } catch (const plat::fs::FileException& e) {
    *problem = std::string("cannot be read: ") + e.what();
    return false;
  }
  const std::string damage = readDirectory(*file);
  if (!damage.empty()) {
    // Drops the entries that were read before the damage showed.
    directory.clear();
    *problem = "is damaged: " + damage;
    return false;
  }
  wadFilename = fileName;
  bUsingWad = true;
  return true;
}

std::string FileManager::readDirectory(plat::fs::File& file) {
  // The directory is checked against the whole file before any entry is believed.
  const uint64_t fileSize = file.length();
  uint8_t countBytes[WadEntry::COUNT_SIZE] = {};
  if (file.read(countBytes, sizeof countBytes) != sizeof countBytes) return "it has no directory.";
  int32_t count = readLE32(countBytes);
  // Checked before the reserve, so a damaged count cannot ask for a huge allocation; the 64-bit
  // product cannot wrap. A count of zero or less passes and gives an empty directory.
  if (count > 0 && WadEntry::COUNT_SIZE + static_cast<uint64_t>(count) * WadEntry::SIZE > fileSize)
    return Kiv::format("a directory of %d entries does not fit into %llu bytes.", count,
                       static_cast<unsigned long long>(fileSize));

  directory.reserve(count > 0 ? static_cast<size_t>(count) : 0);
  for (int32_t i = 0; i < count; ++i) {
    uint8_t raw[WadEntry::SIZE];
    if (file.read(raw, sizeof raw) != sizeof raw) return Kiv::format("entry %d cannot be read.", i);
    // A set top bit in the first byte marks a masked name. The XOR covers the whole name field,
    // while offset and size are stored plain.
    if (raw[0] & 0x80)
      for (int k = 0; k < WadEntry::NAME_SIZE; ++k) raw[k] ^= WadEntry::NAME_MASK;
    WadEntry entry;
    // A name that fills all 80 bytes without a terminator is taken as those 80 bytes.
    const char* name = reinterpret_cast<const char*>(raw);
    entry.name.assign(name, strnlen(name, WadEntry::NAME_SIZE));
    entry.offset = readLE32(raw + WadEntry::NAME_SIZE);
    entry.size = static_cast<uint32_t>(readLE32(raw + WadEntry::NAME_SIZE + 4));
    // The sum is taken in 64 bits so that it cannot wrap. With offset 100 and size 50, a file of
    // 150 bytes passes and one of 149 is refused.
    if (entry.offset < 0 || static_cast<uint64_t>(entry.offset) + entry.size > fileSize)
      return "entry '" + entry.name + "' lies outside the file.";
    if (!kiv->bNotDebug)
      Logger::logFrom("FileManager::useWad", "WAD contents: %s (%d bytes)", entry.name.c_str(),
                      static_cast<int>(entry.size));
    directory.push_back(std::move(entry));
  }
  return {};
}

std::unique_ptr<plat::fs::File> FileManager::open(const std::string& name, uint32_t* size) {
  if (!bUsingWad || bForceDisk) return openDisk(name, size);
  return openWad(name, size);
}

bool FileManager::fileExists(const std::string& name) {
  if (!bUsingWad || bForceDisk) return fileExistsDisk(name);
  return fileExistsWad(name);
}

bool FileManager::fileExistsDisk(const std::string& name) {
  return plat::fs::existsLikeWindows(name);
}

bool FileManager::fileExistsWad(const std::string& name) {
  return findWadEntry(name) != nullptr;
}

// A linear scan, so of duplicate names the first wins. The pointer refers into the directory and
// is good only until the next archive is loaded.
const WadEntry* FileManager::findWadEntry(const std::string& name) const {
  for (const WadEntry& entry : directory)
    if (entry.name == name) return &entry;
  return nullptr;
}

void FileManager::verifyFileDisk(const std::string& name) {
  if (!fileExistsDisk(name)) KIV_ERROR("File '%s' does not exist.", name.c_str());
}

void FileManager::verifyFileWad(const std::string& name) {
  if (!fileExistsWad(name)) KIV_ERROR("File '%s' does not exist.", name.c_str());
}

std::unique_ptr<plat::fs::File> FileManager::openDisk(const std::string& name, uint32_t* size) {
  verifyFileDisk(name);
  std::unique_ptr<plat::fs::File> file;
  try {
    file = plat::fs::File::openRead(name);
  } catch (const plat::fs::FileException& e) {
    // Does not return, so file is set when its length is read below.
    KIV_ERROR("%.1024s", e.what());
  }
  if (size != nullptr) *size = file->length32();
  return file;
}

std::unique_ptr<plat::fs::File> FileManager::openWad(const std::string& name, uint32_t* size) {
  verifyFileWad(name);
  // Cannot be null here, as verifyFileWad has just ended the program for an unknown name.
  const WadEntry* entry = findWadEntry(name);
  std::unique_ptr<plat::fs::File> file = openDisk(wadFilename);
  // The entry's size, not the archive's, which is why openDisk above is called without the size
  // pointer.
  if (size != nullptr) *size = entry->size;
  // The cast loses nothing: readDirectory refuses negative offsets.
  file->seek(static_cast<uint32_t>(entry->offset));
  return file;
}
