// Packs a folder of data files into the archive the game reads:
//   wadpack FOLDER [ARCHIVE]    (ARCHIVE defaults to VQ4Yorn.dat)
// The same folder always gives the same bytes.
#include <cstdio>
#include <exception>
#include <fstream>

#include "tools/wad/WadWriter.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: wadpack FOLDER [ARCHIVE]\n");
    return 2;
  }
  const char* output = argc == 3 ? argv[2] : "VQ4Yorn.dat";
  try {
    std::vector<uint8_t> archive = packFolder(argv[1]);
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    out.close();
    if (!out) {
      std::fprintf(stderr, "wadpack: cannot write %s\n", output);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "wadpack: %s\n", e.what());
    return 1;
  }
  return 0;
}
