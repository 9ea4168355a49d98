#include "engine/core/MemoryImageFile.h"

// libjpeg needs FILE and size_t declared before its header.
#include <jpeglib.h>
// After it: the library's error codes.
#include <jerror.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "engine/core/ErrorManager.h"
#include "engine/core/Logger.h"
#include "platform/Fs.h"

namespace {

uint16_t readLE16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t readLE32(const uint8_t* p) {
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
  return static_cast<int>((4 - (width * 3) % 4) % 4);
}

// ---- libjpeg glue -------------------------------------------------------------------------------
// A libjpeg error must never unwind the library's C frames with a C++ exception (a test's fatal hook
// throws). So the handlers only note the message and long-jump back to the function that made the
// calls; that function and the library frames in between hold nothing with a destructor. The fatal
// error is raised afterwards, from C++.

// What a file may ask of the library: a progressive or multi-scan file keeps every coefficient of
// the image in memory, and each scan decodes the whole image again.
constexpr long kJpegMemoryLimit = 256L * 1024 * 1024;
constexpr int kJpegMaxScans = 100;

struct JpegError {
  jpeg_error_mgr manager;  // first, so that the library's pointer is a pointer to this
  jmp_buf jump;
  const char* method = "";
  int line = 0;
  const char* imageName = "";
  char message[JMSG_LENGTH_MAX + 128] = {};
};

JpegError* errorOf(j_common_ptr cinfo) {
  return reinterpret_cast<JpegError*>(cinfo->err);
}

void my_error_exit(j_common_ptr cinfo) {
  JpegError* err = errorOf(cinfo);
  int code = cinfo->err->msg_code;
  if (code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY)  // over the memory limit
    std::snprintf(err->message, sizeof err->message,
                  "Image '%s' is damaged: decoding it needs more than %ld MB.", err->imageName,
                  kJpegMemoryLimit / (1024 * 1024));
  else
    (*cinfo->err->format_message)(cinfo, err->message);
  err->method = "my_error_exit";
  err->line = __LINE__;
  std::longjmp(err->jump, 1);
}

// Called while the scans are read: a file with more scans than any sound one is refused.
void kb_progress_monitor(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor ||
      reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= kJpegMaxScans)
    return;
  JpegError* err = errorOf(cinfo);
  std::snprintf(err->message, sizeof err->message, "Image '%s' is damaged: it has more than %d scans.",
                err->imageName, kJpegMaxScans);
  err->method = "kb_progress_monitor";
  err->line = __LINE__;
  std::longjmp(err->jump, 1);
}

void kb_init_source(j_decompress_ptr) {}
void kb_term_source(j_decompress_ptr) {}

// The whole file is the one input buffer: asking for more means the data ended early.
boolean kb_fill_input_buffer(j_decompress_ptr cinfo) {
  JpegError* err = errorOf(reinterpret_cast<j_common_ptr>(cinfo));
  std::snprintf(err->message, sizeof err->message, "%s", "Should not ever be called.");
  err->method = "kb_fill_input_buffer";
  err->line = __LINE__;
  std::longjmp(err->jump, 1);
}

// A skip past the end leaves the source at the end, so the next read reaches the handler above.
void kb_skip_input_data(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = cinfo->src;
  size_t n =
      static_cast<size_t>(count) < src->bytes_in_buffer ? static_cast<size_t>(count) : src->bytes_in_buffer;
  src->next_input_byte += n;
  src->bytes_in_buffer -= n;
}

struct JpegReader {
  jpeg_decompress_struct cinfo{};
  jpeg_source_mgr source{};
  jpeg_progress_mgr progress{};
  JpegError error;
  ~JpegReader() { jpeg_destroy_decompress(&cinfo); }
};

[[noreturn]] void raiseJpegError(const JpegError& err) {
  kivdetail::failExplicit(err.method, KIV_SOURCE, err.line, "%s", err.message);
}

// The header alone, and the size and components of the output it promises.
bool jpegReadHeader(JpegReader& r, const uint8_t* data, uint32_t size, const char* imageName) {
  r.cinfo.err = jpeg_std_error(&r.error.manager);
  r.error.manager.error_exit = my_error_exit;
  r.error.imageName = imageName;
  if (setjmp(r.error.jump)) return false;
  jpeg_create_decompress(&r.cinfo);
  r.cinfo.mem->max_memory_to_use = kJpegMemoryLimit;
  r.progress.progress_monitor = kb_progress_monitor;
  r.cinfo.progress = &r.progress;
  r.source.init_source = kb_init_source;
  r.source.fill_input_buffer = kb_fill_input_buffer;
  r.source.skip_input_data = kb_skip_input_data;
  r.source.resync_to_restart = jpeg_resync_to_restart;
  r.source.term_source = kb_term_source;
  r.source.next_input_byte = data;
  r.source.bytes_in_buffer = size;
  r.cinfo.src = &r.source;
  jpeg_read_header(&r.cinfo, TRUE);
  jpeg_calc_output_dimensions(&r.cinfo);
  return true;
}

// Sets up the decoder; a progressive file is read whole here, scan by scan.
bool jpegStartDecompress(JpegReader& r) {
  if (setjmp(r.error.jump)) return false;
  jpeg_start_decompress(&r.cinfo);
  return true;
}

// Scan lines of 3 components (R, G, B) into B, G, R, 255 pixels.
bool jpegReadRows(JpegReader& r, uint8_t* pixels) {
  if (setjmp(r.error.jump)) return false;
  JDIMENSION w = r.cinfo.output_width;
  JSAMPARRAY line = (*r.cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&r.cinfo), JPOOL_IMAGE,
                                                 w * r.cinfo.output_components, 1);
  while (r.cinfo.output_scanline < r.cinfo.output_height) {
    jpeg_read_scanlines(&r.cinfo, line, 1);
    uint8_t* out = pixels + static_cast<size_t>(r.cinfo.output_scanline - 1) * w * 4;
    const JSAMPLE* in = line[0];
    for (JDIMENSION x = 0; x < w; ++x, in += 3, out += 4) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      out[3] = 255;
    }
  }
  jpeg_finish_decompress(&r.cinfo);
  return true;
}

struct JpegWriter {
  jpeg_compress_struct cinfo{};
  JpegError error;
  std::FILE* file = nullptr;
  ~JpegWriter() {
    jpeg_destroy_compress(&cinfo);
    if (file != nullptr) std::fclose(file);
  }
};

bool jpegCompress(JpegWriter& w, int quality, const uint8_t* pixels, int width, int height, uint8_t* row) {
  w.cinfo.err = jpeg_std_error(&w.error.manager);
  w.error.manager.error_exit = my_error_exit;
  if (setjmp(w.error.jump)) return false;
  jpeg_create_compress(&w.cinfo);
  jpeg_stdio_dest(&w.cinfo, w.file);
  w.cinfo.image_width = static_cast<JDIMENSION>(width);
  w.cinfo.image_height = static_cast<JDIMENSION>(height);
  w.cinfo.input_components = 3;
  w.cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&w.cinfo);
  jpeg_set_quality(&w.cinfo, quality, TRUE);
  jpeg_start_compress(&w.cinfo, TRUE);
  JSAMPROW rows[1] = {row};
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = pixels + static_cast<size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x) {
      row[3 * x] = in[4 * x + 2];
      row[3 * x + 1] = in[4 * x + 1];
      row[3 * x + 2] = in[4 * x];
    }
    jpeg_write_scanlines(&w.cinfo, rows, 1);
  }
  jpeg_finish_compress(&w.cinfo);
  return true;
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

void MemoryImageFile::checkSize(int64_t newWidth, int64_t newHeight) const {
  if (newWidth < 1 || newWidth > MAX_SIZE || newHeight < 1 || newHeight > MAX_SIZE)
    KIV_ERROR("Image '%s' has an unsupported size (%lldx%lld).", name.c_str(),
              static_cast<long long>(newWidth), static_cast<long long>(newHeight));
}

void MemoryImageFile::allocatePixels(int64_t newWidth, int64_t newHeight) {
  checkSize(newWidth, newHeight);
  width = static_cast<int32_t>(newWidth);
  height = static_cast<int32_t>(newHeight);
  pixels.reset(new uint8_t[static_cast<size_t>(width) * height * 4]);
}

void MemoryImageFile::loadTGA() {
  constexpr uint32_t kHeader = 18;
  if (size < kHeader) KIV_ERROR("Image '%s' is damaged: its header is cut off.", name.c_str());
  const uint8_t* d = pData.get();
  if (d[2] != 2) KIV_ERROR("TGA is compressed.");
  if (d[16] != 32) KIV_ERROR("TGA depth is not 32 bits");
  int64_t w = static_cast<int16_t>(readLE16(d + 12)), h = static_cast<int16_t>(readLE16(d + 14));
  if (w >= 1 && h >= 1 && kHeader + static_cast<uint64_t>(w) * h * 4 > size)
    KIV_ERROR("Image '%s' is damaged: its rows do not fit the file.", name.c_str());
  allocatePixels(w, h);
  const size_t row = static_cast<size_t>(width) * 4;
  for (int32_t r = 0; r < height; ++r)
    std::memcpy(pixels.get() + (height - 1 - r) * row, d + kHeader + r * row, row);
  bHasAlpha = true;
}

void MemoryImageFile::loadBMP() {
  constexpr uint32_t kHeader = 54;
  if (size < kHeader) KIV_ERROR("Image '%s' is damaged: its header is cut off.", name.c_str());
  const uint8_t* d = pData.get();
  if (readLE16(d + 28) != 24) KIV_ERROR("Only 24-bit BMPs are supported.");
  int64_t w = static_cast<int32_t>(readLE32(d + 18)), h = static_cast<int32_t>(readLE32(d + 22));
  uint64_t dataOffset = readLE32(d + 10);
  if (w >= 1 && h >= 1) {
    uint64_t stride = static_cast<uint64_t>(w) * 3 + bmpPadding(w);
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
      out[3] = 255;
    }
  }
}

void MemoryImageFile::loadJPG() {
  JpegReader reader;
  if (!jpegReadHeader(reader, pData.get(), size, name.c_str())) raiseJpegError(reader.error);
  if (reader.cinfo.output_components != 3) KIV_ERROR("Not implemented.");
  // Refused before the library allocates for the promised size.
  checkSize(reader.cinfo.output_width, reader.cinfo.output_height);
  if (!jpegStartDecompress(reader)) raiseJpegError(reader.error);
  allocatePixels(reader.cinfo.output_width, reader.cinfo.output_height);
  if (!jpegReadRows(reader, pixels.get())) raiseJpegError(reader.error);
  bHasAlpha = false;
}

void MemoryImageFile::halveSize() {
  KIV_LOG("Halving texture size (original size: %dx%d)", width, height);
  int32_t w = width / 2, h = height / 2;
  std::unique_ptr<uint8_t[]> half(new uint8_t[static_cast<size_t>(w) * h * 4]);
  const size_t inRow = static_cast<size_t>(width) * 4;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* a = pixels.get() + 2 * y * inRow + 2 * x * 4;
      const uint8_t* b = a + inRow;
      uint8_t* out = half.get() + (static_cast<size_t>(y) * w + x) * 4;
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
  for (int y = height - 1; y >= 0; --y) {
    const uint8_t* in = pixels + static_cast<size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x, in += 4) {
      *o++ = in[0];
      *o++ = in[1];
      *o++ = in[2];
    }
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
  out[17] = 32;
  out.insert(out.end(), pixels, pixels + bytes);
  writeWhole(fileName, out);
}

void MemoryImageFile::saveJPG(const std::string& fileName, int quality, const uint8_t* pixels, int width,
                              int height) {
  JpegWriter writer;
  writer.file = std::fopen(fileName.c_str(), "wb");
  if (writer.file == nullptr) return;
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  if (!jpegCompress(writer, quality, pixels, width, height, row.data())) raiseJpegError(writer.error);
}
