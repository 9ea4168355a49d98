/*
 * Turns TGA, BMP and JPEG data into 32-bit pixels in blue, green, red, alpha order, and writes
 * such pixels back out in those formats. A constructor has the MemoryFile base load the bytes,
 * then decode picks a loader by name. The loader checks the header, and allocatePixels checks the
 * dimensions before it sets width, height and pixels. Damaged or unsupported input that these
 * checks find ends in a fatal error. The save functions work on the buffer passed to them, not on
 * the object's own image.
 */
#include "engine/core/MemoryImageFile.h"

#include <cstring>

#include "engine/core/ErrorManager.h"
#include "engine/core/Logger.h"
#include "platform/Fs.h"
#include "platform/Jpeg.h"

namespace {

uint16_t readLE16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t readLE32(const uint8_t* p) {
  // The top byte is made unsigned before the shift, because 0x80 or more would not fit a signed
  // int there.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void putLE16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void putLE32(uint8_t* p, uint32_t v) {
  putLE16(p, v);
  putLE16(p + 2, v >> 16);
}

int bmpPadding(int64_t width) {
  // Rows in a BMP fill whole groups of four bytes: width 5 has 15 bytes and needs 1 more; width 4
  // has 12, and the outer % 4 turns 4 into 0.
  return static_cast<int>((4 - (width * 3) % 4) % 4);
}

// The fatal text of each way a JPEG fails, under the name of the library handler it was known by.
[[noreturn]] void raiseJpegFailure(const plat::jpeg::Failure& failure, const std::string& imageName,
                                   int line) {
  using plat::jpeg::Failure;
  // failExplicit does not return, so the cases need no break; a library failure leaves the switch
  // and is reported with its own message.
  switch (failure.kind) {
    case Failure::OutOfMemory:
      kivdetail::failExplicit("my_error_exit", KIV_SOURCE, line,
                              "Image '%s' is damaged: decoding it needs more than %ld MB.", imageName.c_str(),
                              plat::jpeg::kMemoryLimit / (1024 * 1024));
    case Failure::TooManyScans:
      kivdetail::failExplicit("kb_progress_monitor", KIV_SOURCE, line,
                              "Image '%s' is damaged: it has more than %d scans.", imageName.c_str(),
                              plat::jpeg::kMaxScans);
    case Failure::DataEnded:
      kivdetail::failExplicit("kb_fill_input_buffer", KIV_SOURCE, line, "Should not ever be called.");
    case Failure::Library:
      break;
  }
  kivdetail::failExplicit("my_error_exit", KIV_SOURCE, line, "%s", failure.message.c_str());
}

void writeWhole(const std::string& fileName, const std::vector<uint8_t>& bytes) {
  std::unique_ptr<plat::fs::File> file = plat::fs::File::createWrite(fileName);
  file->write(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

}  // namespace

MemoryImageFile::MemoryImageFile(const std::string& fileName) : MemoryFile(fileName) {
  decode(fileName);
}

MemoryImageFile::MemoryImageFile(const std::string& fileName, const std::vector<uint8_t>& bytes)
    : MemoryFile(bytes) {
  decode(fileName);
}

MemoryImageFile::~MemoryImageFile() = default;

void MemoryImageFile::decode(const std::string& fileName) {
  name = fileName;
  // Lower-cased so that the search ignores case. The extension may stand anywhere in the name and
  // the first test that matches wins: "a.tga.jpg" is read as TGA.
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (name.find(".tga") != std::string::npos)
    loadTGA();
  else if (name.find(".bmp") != std::string::npos)
    loadBMP();
  else if (name.find(".jpg") != std::string::npos)
    loadJPG();
  else  // raised in the constructor's name, which both constructors share through this
    kivdetail::failExplicit("MemoryImageFile::MemoryImageFile", KIV_SOURCE, __LINE__,
                            "Unknown image format (%s).", name.c_str());
}

// Takes 64-bit values so that a size can be judged before it is narrowed to int32_t.
void MemoryImageFile::checkSize(int64_t newWidth, int64_t newHeight) const {
  if (newWidth < 1 || newWidth > MAX_SIZE || newHeight < 1 || newHeight > MAX_SIZE)
    KIV_ERROR("Image '%s' has an unsupported size (%lldx%lld).", name.c_str(),
              static_cast<long long>(newWidth), static_cast<long long>(newHeight));
}

void MemoryImageFile::allocatePixels(int64_t newWidth, int64_t newHeight) {
  checkSize(newWidth, newHeight);
  width = static_cast<int32_t>(newWidth);
  height = static_cast<int32_t>(newHeight);
  // The buffer is not cleared; the loader must fill every row.
  pixels.reset(new uint8_t[static_cast<size_t>(width) * height * 4]);
}

void MemoryImageFile::loadTGA() {
  constexpr uint32_t kHeader = 18;
  if (size < kHeader) KIV_ERROR("Image '%s' is damaged: its header is cut off.", name.c_str());
  const uint8_t* d = pData.get();
  if (d[2] != 2) KIV_ERROR("TGA is compressed.");
  if (d[16] != 32) KIV_ERROR("TGA depth is not 32 bits");
  // Read as signed, so 0x8000 and above turn negative and fail the size check.
  int64_t w = static_cast<int16_t>(readLE16(d + 12)), h = static_cast<int16_t>(readLE16(d + 14));
  // Sizes below 1 skip this test, since a negative one would convert to a huge unsigned value, and
  // are refused in allocatePixels. A 2x2 image needs 18 + 16 = 34 bytes.
  if (w >= 1 && h >= 1 && kHeader + static_cast<uint64_t>(w) * h * 4 > size)
    KIV_ERROR("Image '%s' is damaged: its rows do not fit the file.", name.c_str());
  allocatePixels(w, h);
  const size_t row = static_cast<size_t>(width) * 4;
  // The file's first row is taken as the bottom one, so it lands in the last row of pixels.
  for (int32_t r = 0; r < height; ++r)
    std::memcpy(pixels.get() + (height - 1 - r) * row, d + kHeader + r * row, row);
  bHasAlpha = true;
}

void MemoryImageFile::loadBMP() {
  constexpr uint32_t kHeader = 54;
  if (size < kHeader) KIV_ERROR("Image '%s' is damaged: its header is cut off.", name.c_str());
  const uint8_t* d = pData.get();
  if (readLE16(d + 28) != 24) KIV_ERROR("Only 24-bit BMPs are supported.");
  // A negative height, by which a BMP marks rows stored from the top, is refused by checkSize.
  int64_t w = static_cast<int32_t>(readLE32(d + 18)), h = static_cast<int32_t>(readLE32(d + 22));
  uint64_t dataOffset = readLE32(d + 10);
  if (w >= 1 && h >= 1) {
    uint64_t stride = static_cast<uint64_t>(w) * 3 + bmpPadding(w);
    // The last row may lack its padding: with width 5, height 2 and offset 54 the file needs 54 +
    // 16 + 15 = 85 bytes.
    if (dataOffset + (h - 1) * stride + w * 3 > size)
      KIV_ERROR("Image '%s' is damaged: its rows do not fit the file.", name.c_str());
  }
  allocatePixels(w, h);
  const size_t stride = static_cast<size_t>(width) * 3 + bmpPadding(width);
  for (int32_t r = 0; r < height; ++r) {
    const uint8_t* in = d + dataOffset + r * stride;
    uint8_t* out = pixels.get() + static_cast<size_t>(height - 1 - r) * width * 4;
    for (int32_t x = 0; x < width; ++x, in += 3, out += 4) {
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[2];
      // 24-bit data carries no alpha, so each pixel is made opaque.
      out[3] = 255;
    }
  }
}

void MemoryImageFile::loadJPG() {
  plat::jpeg::Decoder decoder(pData.get(), size);
  plat::jpeg::Failure failure;
  if (!decoder.readHeader(&failure)) raiseJpegFailure(failure, name, __LINE__);
  if (decoder.components() != 3) KIV_ERROR("Not implemented.");
  // Refused before the library allocates for the promised size.
  checkSize(decoder.width(), decoder.height());
  if (!decoder.start(&failure)) raiseJpegFailure(failure, name, __LINE__);
  allocatePixels(decoder.width(), decoder.height());
  if (!decoder.readBgra(pixels.get(), &failure)) raiseJpegFailure(failure, name, __LINE__);
  bHasAlpha = false;
}

void MemoryImageFile::halveSize() {
  KIV_LOG("Halving texture size (original size: %dx%d)", width, height);
  // An odd last column or row is left out: 5 becomes 2.
  int32_t w = width / 2, h = height / 2;
  std::unique_ptr<uint8_t[]> half(new uint8_t[static_cast<size_t>(w) * h * 4]);
  const size_t inRow = static_cast<size_t>(width) * 4;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* a = pixels.get() + 2 * y * inRow + 2 * x * 4;
      const uint8_t* b = a + inRow;
      uint8_t* out = half.get() + (static_cast<size_t>(y) * w + x) * 4;
      // Each sample is divided before the sum, so the result fits a byte but loses the remainders:
      // four samples of 255 give 252.
      for (int k = 0; k < 4; ++k)
        out[k] = static_cast<uint8_t>(a[k] / 4 + a[4 + k] / 4 + b[k] / 4 + b[4 + k] / 4);
    }
  pixels = std::move(half);
  width = w;
  height = h;
}

void MemoryImageFile::saveBMP(const std::string& fileName, const uint8_t* pixels, int width, int height) {
  const int padding = bmpPadding(width);
  const size_t stride = static_cast<size_t>(width) * 3 + padding;
  // Zeroed, so the header fields not set below stay 0.
  std::vector<uint8_t> out(54 + stride * height, 0);
  uint8_t* h = out.data();
  h[0] = 'B';
  h[1] = 'M';
  putLE32(h + 2, static_cast<uint32_t>(height * stride + 54));
  putLE32(h + 10, 54);
  putLE32(h + 14, 40);
  putLE32(h + 18, static_cast<uint32_t>(width));
  putLE32(h + 22, static_cast<uint32_t>(height));
  putLE16(h + 26, 1);
  putLE16(h + 28, 24);
  uint8_t* o = out.data() + 54;
  // Written bottom row first, which a positive height in the header announces.
  for (int y = height - 1; y >= 0; --y) {
    const uint8_t* in = pixels + static_cast<size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x, in += 4) {
      *o++ = in[0];
      *o++ = in[1];
      *o++ = in[2];
    }
    // The filler is the character '0', not a zero byte; loadBMP steps over it by the stride.
    for (int p = 0; p < padding; ++p) *o++ = '0';
  }
  writeWhole(fileName, out);
}

void MemoryImageFile::saveTGA(const std::string& fileName, const uint8_t* pixels, int width, int height) {
  const size_t bytes = static_cast<size_t>(width) * height * 4;
  std::vector<uint8_t> out(18, 0);
  out[2] = 2;
  putLE16(&out[12], static_cast<uint32_t>(width));
  putLE16(&out[14], static_cast<uint32_t>(height));
  out[16] = 32;
  // This bit marks the first row as the top one, so the pixels can follow without being reversed.
  out[17] = 32;
  out.insert(out.end(), pixels, pixels + bytes);
  writeWhole(fileName, out);
}

void MemoryImageFile::saveJPG(const std::string& fileName, int quality, const uint8_t* pixels, int width,
                              int height) {
  plat::jpeg::Failure failure;
  // A result other than Failed returns normally, without a message.
  if (plat::jpeg::write(fileName, quality, pixels, width, height, &failure) == plat::jpeg::Written::Failed)
    raiseJpegFailure(failure, fileName, __LINE__);
}
