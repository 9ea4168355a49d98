// The TGA, BMP and JPEG readers on any bytes: the first byte picks the reader, the rest is the file.
#include "engine/core/MemoryImageFile.h"
#include "fuzz/FuzzEngine.h"

VQ4_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const kNames[3] = {"fuzz.tga", "fuzz.bmp", "fuzz.jpg"};
  try {
    MemoryImageFile image(kNames[data[0] % 3], fuzzBytes(data + 1, size - 1));
    if (image.width < 1 || image.height < 1 || image.width > MemoryImageFile::MAX_SIZE) __builtin_trap();
    if (image.width >= 2 && image.height >= 2 && image.width * image.height <= 4096) image.halveSize();
  } catch (const FatalError&) {
  }
  return 0;
}
