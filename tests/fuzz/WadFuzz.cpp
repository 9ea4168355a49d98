// The archive directory on any bytes: a damaged archive is refused, a sound one opens every member.
#include <fstream>

#include "engine/core/FileManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/MemoryFile.h"
#include "fuzz/FuzzEngine.h"

VQ4_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::ofstream("fuzz.dat", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), size);
  FileManager& fm = *kiv->pFileManager;
  try {
    fm.useWad("fuzz.dat");
    int opened = 0;
    for (const WadEntry& entry : fm.getDirectory()) {
      if (++opened > 64) break;
      MemoryFile member(entry.name);
      if (member.size != fm.findWadEntry(entry.name)->size) __builtin_trap();
    }
  } catch (const FatalError&) {
  }
  fm.useWad("");
  return 0;
}
