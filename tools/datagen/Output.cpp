#include "Output.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "engine/core/MemoryImageFile.h"
#include "tools/wad/WadWriter.h"

void writeImageFile(const std::string& path, const Picture& picture, int jpegQuality) {
  const auto* pixels = reinterpret_cast<const uint8_t*>(picture.pixels.data());
  if (path.ends_with(".jpg")) {
    MemoryImageFile::saveJPG(path, jpegQuality, pixels, picture.width, picture.height);
    return;
  }
  // The game's reader takes a TGA's rows from the bottom up whatever its header says, and the
  // writer stores them from the top: hand it the rows bottom first.
  std::vector<uint32_t> flipped(picture.pixels.size());
  for (int y = 0; y < picture.height; ++y)
    std::copy_n(&picture.pixels[static_cast<size_t>(picture.height - 1 - y) * picture.width], picture.width,
                &flipped[static_cast<size_t>(y) * picture.width]);
  MemoryImageFile::saveTGA(path, reinterpret_cast<const uint8_t*>(flipped.data()), picture.width,
                           picture.height);
}

void packArchive(const std::string& archivePath, const std::string& folder) {
  std::vector<uint8_t> archive = packFolder(folder);
  std::ofstream out(archivePath, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
  if (!out) throw std::runtime_error("cannot write " + archivePath);
}
