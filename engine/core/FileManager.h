// The one way to read data files: from the archive while one is in use, else loose from disk, by
// the same relative names. The force-disk switch sends every open and test to disk meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/WadEntry.h"
#include "engine/core/RuntimeClass.h"

namespace plat::fs {
class File;
}

class FileManager : public RuntimeObject {
  KIV_DECLARE_CLASS()

 public:
  FileManager();
  ~FileManager() override;

  // Loads the archive's directory and uses it; the empty text stops using it (the directory stays).
  void useWad(const std::string& fileName);
  // The same for an archive that may be missing or damaged: false, with what is wrong ("does not
  // exist.", "cannot be read: ...", "is damaged: ...", to follow the archive's name), where useWad
  // would end the program; the archive is not in use then.
  bool useWadIfWhole(const std::string& fileName, std::string* problem);

  // An open file at the first byte of the named file's data; its size through `size`. Missing: fatal.
  std::unique_ptr<plat::fs::File> open(const std::string& name, uint32_t* size = nullptr);
  bool fileExists(const std::string& name);
  bool fileExistsDisk(const std::string& name);
  bool fileExistsWad(const std::string& name);
  // The first entry of that name, byte for byte; null when none.
  const WadEntry* findWadEntry(const std::string& name) const;
  void verifyFileDisk(const std::string& name);
  void verifyFileWad(const std::string& name);
  std::unique_ptr<plat::fs::File> openDisk(const std::string& name, uint32_t* size = nullptr);
  std::unique_ptr<plat::fs::File> openWad(const std::string& name, uint32_t* size = nullptr);

  const std::vector<WadEntry>& getDirectory() const { return directory; }

  std::string wadFilename;
  bool bUsingWad = false;
  bool bForceDisk = false;

 private:
  // The directory of the open archive, checked against the whole file; empty when it is whole,
  // else what is wrong with it.
  std::string readDirectory(plat::fs::File& file);

  std::vector<WadEntry> directory;
};
