// The skin description parser on any bytes, with the lookups the texture code makes.
#include <string>

#include "engine/core/MemoryIniFile.h"
#include "fuzz/FuzzEngine.h"

VQ4_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryIniFile ini(fuzzBytes(data, size));
  for (int i = 0; i < ini.sectionCount && i < 8; ++i) {
    std::string section = "Skin " + std::to_string(i);
    for (const char* key : {"left", "top", "width", "height", "origin_adjust_x"}) {
      try {
        (void)ini.getInt(section, key);
      } catch (const FatalError&) {
        if (ini.hasKey(section, key)) __builtin_trap();  // only a missing key may be fatal
      }
    }
  }
  return 0;
}
