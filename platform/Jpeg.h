// JPEG through libjpeg: an image held in memory decoded in the steps its reader takes (the header,
// the set-up, the rows), with bounds on what a file may ask of the library, and pixels written to a
// file. A failure of the library comes back as a Failure; the library's frames are never unwound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace plat::jpeg {

// What a file may ask of the decoder: a progressive or multi-scan file keeps every coefficient of
// the image in memory, and each scan decodes the whole image again.
inline constexpr long kMemoryLimit = 256L * 1024 * 1024;
inline constexpr int kMaxScans = 100;

struct Failure {
  enum Kind {
    Library,       // the library's own error; `message` is its text
    OutOfMemory,   // the file asked the decoder for more than kMemoryLimit
    TooManyScans,  // more than kMaxScans
    DataEnded,     // the file ended before the image
  };
  Kind kind = Library;
  std::string message;
};

class Decoder {
 public:
  // The `size` bytes at `data`, which outlive the decoder.
  Decoder(const uint8_t* data, size_t size);
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // Then width(), height() and components() tell what the image holds, before anything is
  // allocated for it.
  bool readHeader(Failure* failure);
  uint32_t width() const;
  uint32_t height() const;
  int components() const;
  // Sets the decoding up; a progressive file is read whole here, scan by scan.
  bool start(Failure* failure);
  // The rows of a three-component image, top first, each pixel the bytes B, G, R, 255: width x
  // height x 4 bytes.
  bool readBgra(uint8_t* pixels, Failure* failure);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

enum class Written { Yes, NoFile, Failed };
// The pixels (B, G, R, A each; alpha left out), rows from the top, as a JPEG file of the quality
// (0 to 100). NoFile: the file could not be created.
Written write(const std::string& fileName, int quality, const uint8_t* bgra, int width, int height,
              Failure* failure);

}  // namespace plat::jpeg
