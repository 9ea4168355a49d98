// A libjpeg error must never unwind the library's C frames with a C++ exception. So the handlers
// only note what happened and long-jump back to the function that made the calls; that function
// and the library frames in between hold nothing with a destructor.
#include "platform/Jpeg.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <vector>

// After the declarations of FILE and size_t above, which libjpeg's header needs.
#include <jpeglib.h>
// After it: the library's error codes.
#include <jerror.h>

namespace plat::jpeg {

namespace {

struct ErrorTrap {
  jpeg_error_mgr manager;  // first, so that the library's pointer is a pointer to this
  jmp_buf jump;
  Failure failure;
};

ErrorTrap* trapOf(j_common_ptr cinfo) {
  return reinterpret_cast<ErrorTrap*>(cinfo->err);
}

[[noreturn]] void leave(j_common_ptr cinfo, Failure::Kind kind) {
  ErrorTrap* trap = trapOf(cinfo);
  trap->failure.kind = kind;
  std::longjmp(trap->jump, 1);
}

void onError(j_common_ptr cinfo) {
  const int code = cinfo->err->msg_code;
  // The decoder's memory is capped: past the cap the library finds no room, or no backing store.
  if (cinfo->is_decompressor && (code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY))
    leave(cinfo, Failure::OutOfMemory);
  char message[JMSG_LENGTH_MAX] = {};
  (*cinfo->err->format_message)(cinfo, message);
  trapOf(cinfo)->failure.message = message;
  leave(cinfo, Failure::Library);
}

// Called while the scans are read: a file with more scans than any sound one is refused.
void onProgress(j_common_ptr cinfo) {
  if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
    leave(cinfo, Failure::TooManyScans);
}

void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

// The whole file is the one input buffer: asking for more means the data ended early.
boolean fillInputBuffer(j_decompress_ptr cinfo) {
  leave(reinterpret_cast<j_common_ptr>(cinfo), Failure::DataEnded);
}

// A skip past the end leaves the source at the end, so the next read reaches the handler above.
void skipInputData(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = cinfo->src;
  size_t n =
      static_cast<size_t>(count) < src->bytes_in_buffer ? static_cast<size_t>(count) : src->bytes_in_buffer;
  src->next_input_byte += n;
  src->bytes_in_buffer -= n;
}

}  // namespace

struct Decoder::State {
  jpeg_decompress_struct cinfo{};
  jpeg_source_mgr source{};
  jpeg_progress_mgr progress{};
  ErrorTrap trap{};
  // Safe before the decompressor is created too: the library frees nothing then.
  ~State() { jpeg_destroy_decompress(&cinfo); }
};

Decoder::Decoder(const uint8_t* data, size_t size) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.cinfo.err = jpeg_std_error(&s.trap.manager);
  s.trap.manager.error_exit = onError;
  s.source.init_source = initSource;
  s.source.fill_input_buffer = fillInputBuffer;
  s.source.skip_input_data = skipInputData;
  s.source.resync_to_restart = jpeg_resync_to_restart;
  s.source.term_source = termSource;
  s.source.next_input_byte = data;
  s.source.bytes_in_buffer = size;
  s.progress.progress_monitor = onProgress;
}

Decoder::~Decoder() = default;

bool Decoder::readHeader(Failure* failure) {
  State& s = *state_;
  if (setjmp(s.trap.jump)) {
    *failure = s.trap.failure;
    return false;
  }
  jpeg_create_decompress(&s.cinfo);
  s.cinfo.mem->max_memory_to_use = kMemoryLimit;
  s.cinfo.progress = &s.progress;
  s.cinfo.src = &s.source;
  jpeg_read_header(&s.cinfo, TRUE);
  jpeg_calc_output_dimensions(&s.cinfo);
  return true;
}

uint32_t Decoder::width() const {
  return state_->cinfo.output_width;
}

uint32_t Decoder::height() const {
  return state_->cinfo.output_height;
}

int Decoder::components() const {
  return state_->cinfo.output_components;
}

bool Decoder::start(Failure* failure) {
  State& s = *state_;
  if (setjmp(s.trap.jump)) {
    *failure = s.trap.failure;
    return false;
  }
  jpeg_start_decompress(&s.cinfo);
  return true;
}

bool Decoder::readBgra(uint8_t* pixels, Failure* failure) {
  State& s = *state_;
  if (setjmp(s.trap.jump)) {
    *failure = s.trap.failure;
    return false;
  }
  const JDIMENSION w = s.cinfo.output_width;
  JSAMPARRAY line = (*s.cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&s.cinfo), JPOOL_IMAGE,
                                                 w * s.cinfo.output_components, 1);
  while (s.cinfo.output_scanline < s.cinfo.output_height) {
    jpeg_read_scanlines(&s.cinfo, line, 1);
    uint8_t* out = pixels + static_cast<size_t>(s.cinfo.output_scanline - 1) * w * 4;
    const JSAMPLE* in = line[0];
    for (JDIMENSION x = 0; x < w; ++x, in += 3, out += 4) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      out[3] = 255;
    }
  }
  jpeg_finish_decompress(&s.cinfo);
  return true;
}

namespace {

struct Encoder {
  jpeg_compress_struct cinfo{};
  ErrorTrap trap{};
  std::FILE* file = nullptr;
  ~Encoder() {
    jpeg_destroy_compress(&cinfo);
    if (file != nullptr) std::fclose(file);
  }
};

bool compress(Encoder& e, int quality, const uint8_t* bgra, int width, int height, uint8_t* row) {
  e.cinfo.err = jpeg_std_error(&e.trap.manager);
  e.trap.manager.error_exit = onError;
  if (setjmp(e.trap.jump)) return false;
  jpeg_create_compress(&e.cinfo);
  jpeg_stdio_dest(&e.cinfo, e.file);
  e.cinfo.image_width = static_cast<JDIMENSION>(width);
  e.cinfo.image_height = static_cast<JDIMENSION>(height);
  e.cinfo.input_components = 3;
  e.cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&e.cinfo);
  jpeg_set_quality(&e.cinfo, quality, TRUE);
  jpeg_start_compress(&e.cinfo, TRUE);
  JSAMPROW rows[1] = {row};
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = bgra + static_cast<size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x) {
      row[3 * x] = in[4 * x + 2];
      row[3 * x + 1] = in[4 * x + 1];
      row[3 * x + 2] = in[4 * x];
    }
    jpeg_write_scanlines(&e.cinfo, rows, 1);
  }
  jpeg_finish_compress(&e.cinfo);
  return true;
}

}  // namespace

Written write(const std::string& fileName, int quality, const uint8_t* bgra, int width, int height,
              Failure* failure) {
  Encoder encoder;
  encoder.file = std::fopen(fileName.c_str(), "wb");
  if (encoder.file == nullptr) return Written::NoFile;
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  if (compress(encoder, quality, bgra, width, height, row.data())) return Written::Yes;
  *failure = encoder.trap.failure;
  return Written::Failed;
}

}  // namespace plat::jpeg
