// An image file decoded into one pixel array: width x height pixels, top row first, each pixel the
// bytes B, G, R, A (0xAARRGGBB as a little-endian number). Uncompressed 32-bit TGA, 24-bit BMP and
// JPEG are read, chosen by the name; BMP, TGA and JPEG are written. A file that does not hold what
// its header promises is fatal, and so is a JPEG that would make the library use too much memory or
// time (too large, too many scans).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/MemoryFile.h"

class MemoryImageFile : public MemoryFile {
 public:
  static constexpr int32_t MAX_SIZE = 16384;  // widest and highest image read

  explicit MemoryImageFile(const std::string& fileName);
  // Bytes already in memory, decoded by the reader that the name selects.
  MemoryImageFile(const std::string& fileName, const std::vector<uint8_t>& bytes);
  ~MemoryImageFile() override;

  void loadTGA();
  void loadBMP();
  void loadJPG();
  // Half the width and height; each byte of a pixel the sum of its 2x2 block's bytes divided by 4.
  void halveSize();

  // BMP and TGA: a file that cannot be created throws plat::fs::FileException. JPEG: skipped quietly.
  static void saveBMP(const std::string& fileName, const uint8_t* pixels, int width, int height);
  static void saveTGA(const std::string& fileName, const uint8_t* pixels, int width, int height);
  static void saveJPG(const std::string& fileName, int quality, const uint8_t* pixels, int width, int height);

  bool bHasAlpha = false;
  int32_t width = 0;
  int32_t height = 0;
  std::unique_ptr<uint8_t[]> pixels;

 private:
  void decode(const std::string& fileName);
  // Fatal unless both sides are 1 to MAX_SIZE.
  void checkSize(int64_t newWidth, int64_t newHeight) const;
  // Checks the size and allocates the array.
  void allocatePixels(int64_t newWidth, int64_t newHeight);

  std::string name;  // lower-cased, for messages
};
