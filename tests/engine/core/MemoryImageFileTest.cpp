/*
 * Writes small TGA, BMP and JPEG images with MemoryImageFile, reads them back and compares the
 * pixels, then hands it altered or oversized bytes and checks the fatal message that comes out.
 * Pixels are rows of four bytes, blue first and alpha last. Bad inputs are made from a good file
 * by patching or cutting its bytes, or by driving libjpeg directly where grey or many-scan files
 * are needed. The reader is picked by the file name, so the name given with the bytes matters as
 * much as the bytes.
 */
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>

#include "engine/core/Kiv.h"
#include "engine/core/MemoryImageFile.h"
#include "platform/Fs.h"
#include "support/FatalError.h"
#include "support/TestEngine.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A small picture whose every byte differs, so flips and swaps show.
Bytes pattern(int w, int h) {
  Bytes p(static_cast<size_t>(w) * h * 4);
  // 7 and 256 share no factor, so the values (3, 10, 17, 24, ...) repeat only after 256 bytes.
  // That is exactly an 8 x 8 picture, the largest one made here; a bigger one would break the
  // promise above.
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i * 7 + 3);
  return p;
}

Bytes fileBytes(const std::string& name) {
  Bytes b;
  plat::fs::readWholeFile(name, &b);
  return b;
}

Bytes pixelsOf(const MemoryImageFile& img) {
  // The pixel pointer carries no length, so the end comes from width and height at four bytes a
  // pixel. The result is a copy that no longer depends on the image.
  return Bytes(img.pixels.get(), img.pixels.get() + static_cast<size_t>(img.width) * img.height * 4);
}

Bytes flipped(const Bytes& p, int w, int h) {
  Bytes out(p.size());
  size_t row = static_cast<size_t>(w) * 4;
  // Row y lands in row h - 1 - y: with h = 2, row 0 goes to 1 and row 1 to 0. Bytes within a row
  // keep their order.
  for (int y = 0; y < h; ++y) std::copy_n(p.begin() + y * row, row, out.begin() + (h - 1 - y) * row);
  return out;
}

void putLE32(Bytes& b, size_t at, uint32_t v) {
  // Lowest byte first: 0x40000000 is stored as 00 00 00 40. The four bytes from `at` must already
  // exist, as the vector is not grown.
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A JPEG of a gradient, by libjpeg itself: grey (1 component) or colour (3), with the scans of a
// progressive file when a script is given.
Bytes encodeJpeg(int side, int components, const std::vector<jpeg_scan_info>* scans = nullptr) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  // The error handler has to be in place before jpeg_create_compress, which may already report
  // through it. The standard handler ends the process on an error.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  // A null pointer and a zero size make jpeg_mem_dest allocate the buffer itself and grow it; the
  // caller then owns it and frees it.
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = static_cast<JDIMENSION>(side);
  c.image_height = static_cast<JDIMENSION>(side);
  c.input_components = components;
  c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults depend on in_color_space, so that is set first. The call also clears the scan
  // script, so the script can only be put in afterwards.
  jpeg_set_defaults(&c);
  if (scans != nullptr) {
    // libjpeg keeps this pointer and does not copy the script, so the vector must live until the
    // compression has finished.
    c.scan_info = scans->data();
    c.num_scans = static_cast<int>(scans->size());
  }
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> line(static_cast<size_t>(side) * components);
  // One line serves for all rows, so the gradient runs sideways only. The largest case, 16 pixels
  // of 3 components, ends at 47 * 5 = 235 and does not wrap.
  for (size_t i = 0; i < line.size(); ++i) line[i] = static_cast<unsigned char>(i * 5);
  JSAMPROW row[1] = {line.data()};
  for (int y = 0; y < side; ++y) jpeg_write_scanlines(&c, row, 1);
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  // The pointer and size are final only after jpeg_finish_compress, and the bytes must be copied
  // out before the buffer is freed.
  Bytes b(out, out + size);
  std::free(out);
  return b;
}

// A greyscale JPEG, which the reader refuses.
Bytes greyJpeg() {
  return encodeJpeg(8, 1);
}

// A colour JPEG in progressive mode with the given number of scans: the DC scan, then one scan per
// AC coefficient and component (the coefficients left out stay zero, as the format allows).
Bytes progressiveJpeg(int scans) {
  std::vector<jpeg_scan_info> script(static_cast<size_t>(scans));
  // The DC scan may interleave all three components; an AC scan may hold just one, which is why
  // the rest go one by one.
  script[0] = {3, {0, 1, 2, 0}, 0, 0, 0, 0};
  // Scan 1 is component 0, coefficient 1; scan 63 is component 0, coefficient 63; scan 64 starts
  // component 1. Of 100 scans, the last is component 1, coefficient 36. The script runs out of
  // components beyond 1 + 3 * 63 = 190 scans, and it needs at least one.
  for (int i = 1; i < scans; ++i)
    script[i] = {1, {(i - 1) / 63, 0, 0, 0}, (i - 1) % 63 + 1, (i - 1) % 63 + 1, 0, 0};
  return encodeJpeg(16, 3, &script);
}

// The same file claiming another size in its frame header.
Bytes withFrameSize(Bytes jpeg, uint16_t width, uint16_t height) {
  // Looks for the first baseline (C0) or progressive (C2) frame marker. After its two bytes come a
  // two-byte length and a one-byte precision, so height sits at i + 5 and width at i + 7, high
  // byte first. The bound keeps i + 8 inside the file.
  for (size_t i = 0; i + 9 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
      jpeg[i + 5] = static_cast<uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<uint8_t>(height);
      jpeg[i + 7] = static_cast<uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<uint8_t>(width);
      return jpeg;
    }
  // Marks the test as failed but lets it go on with the unchanged bytes.
  ADD_FAILURE() << "no frame header";
  return jpeg;
}

class MemoryImageFileTest : public testing::Test {
 protected:
  TestEngine engine;
};

TEST_F(MemoryImageFileTest, TgaWrittenTopDownReadsBackUpsideDown) {
  const Bytes p = pattern(3, 2);
  MemoryImageFile::saveTGA("shot.tga", p.data(), 3, 2);
  Bytes file = fileBytes("shot.tga");
  // An 18-byte header and four bytes a pixel: 18 + 3 * 2 * 4 = 42.
  ASSERT_EQ(file.size(), 18u + p.size());
  // Byte 2 is the type (2, uncompressed true colour), bytes 12 to 15 hold width and height low
  // byte first, byte 16 is the depth, and the last 32 is bit 5 of the descriptor, the top-left
  // origin.
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 18),
            (Bytes{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 32, 32}));
  // The upper-case name must find the file saved in lower case.
  MemoryImageFile img("SHOT.TGA");
  EXPECT_EQ(img.width, 3);
  EXPECT_EQ(img.height, 2);
  EXPECT_TRUE(img.bHasAlpha);
  EXPECT_EQ(pixelsOf(img), flipped(p, 3, 2));  // the reader ignores the top-left origin bit
}

TEST_F(MemoryImageFileTest, BmpRoundTripWithPadding) {
  // The four widths give row lengths of 3, 6, 9 and 12 bytes and so each possible padding: 1, 2, 3
  // and 0.
  for (int w : {1, 2, 3, 4}) {
    Bytes p = pattern(w, 3);
    MemoryImageFile::saveBMP("shot.bmp", p.data(), w, 3);
    Bytes file = fileBytes("shot.bmp");
    int padding = (4 - w * 3 % 4) % 4;
    ASSERT_EQ(file.size(), 54u + 3 * (w * 3 + padding)) << w;
    EXPECT_EQ(file[0], 'B');
    // Only the low two bytes of the size field are compared, which is enough for files this small.
    EXPECT_EQ(file[2] | file[3] << 8, static_cast<int>(file.size()));
    EXPECT_EQ(file[10], 54);
    EXPECT_EQ(file[28], 24);
    // The padding is the character '0', not a zero byte; this looks at the end of the first stored
    // row.
    for (int k = 0; k < padding; ++k) EXPECT_EQ(file[54 + w * 3 + k], '0') << w;

    MemoryImageFile img("shot.bmp");
    EXPECT_FALSE(img.bHasAlpha);
    for (size_t i = 3; i < p.size(); i += 4) p[i] = 255;  // alpha is dropped and comes back opaque
    // Unlike the TGA case, the rows come back in their original order.
    EXPECT_EQ(pixelsOf(img), p) << w;
  }
}

TEST_F(MemoryImageFileTest, JpegRoundTripKeepsColoursAndRows) {
  const int w = 16, h = 32;  // the colour edge on a 16-row block boundary, where subsampling keeps it
  Bytes p(w * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* px = &p[(y * w + x) * 4];
      px[0] = y < 16 ? 20 : 230;  // blue: low in the top half
      px[1] = 128;                // green
      px[2] = y < 16 ? 230 : 20;  // red: high in the top half
      px[3] = 7;
    }
  MemoryImageFile::saveJPG("crash.jpg", 90, p.data(), w, h);
  MemoryImageFile img("crash.jpg");
  ASSERT_EQ(img.width, w);
  ASSERT_EQ(img.height, h);
  EXPECT_FALSE(img.bHasAlpha);
  Bytes back = pixelsOf(img);
  // JPEG is lossy, so colours may be off by up to 12. The alpha of 7 written above is lost in the
  // file, so each alpha byte must come back as 255, also in the rows whose colours are skipped.
  for (size_t i = 0; i < back.size(); ++i) {
    size_t row = i / (w * 4);
    if (i % 4 == 3) {
      EXPECT_EQ(back[i], 255);
    } else if (row < 12 || row > 19) {  // smooth chroma upsampling blurs the rows around the edge
      EXPECT_NEAR(back[i], p[i], 12) << i;
    }
  }
  MemoryImageFile::saveJPG("/no/such/folder/x.jpg", 60, p.data(), w, h);  // skipped quietly
  // Unlike the JPEG writer, these two let the file error through to the caller.
  EXPECT_THROW(MemoryImageFile::saveBMP("/no/such/folder/x.bmp", p.data(), w, h), plat::fs::FileException);
  EXPECT_THROW(MemoryImageFile::saveTGA("/no/such/folder/x.tga", p.data(), w, h), plat::fs::FileException);
}

TEST_F(MemoryImageFileTest, HalvingAveragesQuartersAndDropsTheOddEdge) {
  Bytes p(3 * 3 * 4, 255);
  p[0] = 8;          // top-left pixel's blue
  // In a picture 3 wide, pixel (1, 1) has index 1 * 3 + 1 = 4; its green byte is at offset 1.
  p[4 * 4 + 1] = 0;  // pixel (1, 1) green
  MemoryImageFile::saveBMP("sq.bmp", p.data(), 3, 3);
  MemoryImageFile img("sq.bmp");
  img.halveSize();
  ASSERT_EQ(img.width, 1);
  ASSERT_EQ(img.height, 1);
  // Each value is divided by 4 before adding, so 255 counts as 63 and four full pixels give 252,
  // not 255. Blue is 8 / 4 + 3 * 63 = 191, green 0 + 3 * 63 = 189.
  EXPECT_EQ(pixelsOf(img), (Bytes{2 + 63 * 3, 63 * 3, 252, 252}));
  EXPECT_NE(engine.readFile("VQ4Yorn.log")
                .find("MemoryImageFile::halveSize(): Halving texture size (original size: 3x3)"),
            std::string::npos);
}

TEST_F(MemoryImageFileTest, TheNameChoosesTheReader) {
  Bytes p = pattern(2, 2);
  MemoryImageFile::saveTGA("a.tga.bmp", p.data(), 2, 2);
  EXPECT_TRUE(MemoryImageFile("a.tga.bmp").bHasAlpha);  // ".tga" comes first
  // The content is a sound TGA, yet ".jpeg" is not a known name and the bytes do not help. The
  // message shows the name in lower case.
  MemoryImageFile::saveTGA("b.jpeg", p.data(), 2, 2);
  std::string message = fatalMessage([] { MemoryImageFile("B.JPEG"); });
  EXPECT_NE(
      message.find("Error: Unknown image format (b.jpeg).\n Function: MemoryImageFile::MemoryImageFile()"),
      std::string::npos)
      << message;
}

TEST_F(MemoryImageFileTest, DamagedFilesAreRefused) {
  Bytes tgaFile, bmpFile, jpgFile;
  Bytes p = pattern(4, 4);
  MemoryImageFile::saveTGA("t.tga", p.data(), 4, 4);
  MemoryImageFile::saveBMP("b.bmp", p.data(), 4, 4);
  MemoryImageFile::saveJPG("j.jpg", 80, p.data(), 4, 4);
  const Bytes tga = fileBytes("t.tga"), bmp = fileBytes("b.bmp"), jpg = fileBytes("j.jpg");
  // Both helpers take the bytes by value, so the good files stay unchanged for the next case.
  auto with = [](Bytes b, size_t at, std::initializer_list<uint8_t> values) {
    for (uint8_t v : values) b[at++] = v;
    return b;
  };
  auto cut = [](Bytes b, size_t n) {
    b.resize(n);
    return b;
  };
  Bytes bmpWide = bmp, bmpOffset = bmp;
  // Bytes 18 to 21 are the BMP width. Four times this value is 2^32, which is 0 in 32 bits, so a
  // size worked out that narrowly would seem to fit.
  putLE32(bmpWide, 18, 0x40000000);
  // Bytes 10 to 13 say where the pixels start. Adding the 48 bytes of the rows wraps to 0x20 in 32
  // bits, which would look like a place inside the file.
  putLE32(bmpOffset, 10, 0xFFFFFFF0u);
  // Sizes are read as signed numbers: FF FF gives -1 and FC FF FF FF gives -4. A TGA width of
  // 0x4001 (16385) gets past the size check and fails on its rows, while the JPEG of that width in
  // the next test fails on the size itself.
  const struct {
    const char* name;
    Bytes bytes;
    const char* message;
    const char* function;
  } cases[] = {
      {"x.tga", with(tga, 2, {10}), "TGA is compressed.", "MemoryImageFile::loadTGA"},
      {"x.tga", with(tga, 16, {24}), "TGA depth is not 32 bits", "MemoryImageFile::loadTGA"},
      {"x.tga", cut(tga, 17), "its header is cut off", "MemoryImageFile::loadTGA"},
      {"x.tga", cut(tga, tga.size() - 1), "its rows do not fit the file", "MemoryImageFile::loadTGA"},
      {"x.tga", with(tga, 12, {0, 0}), "unsupported size (0x4)", "MemoryImageFile::checkSize"},
      {"x.tga", with(tga, 14, {0xFF, 0xFF}), "unsupported size (4x-1)", "MemoryImageFile::checkSize"},
      {"x.tga", with(tga, 12, {0x01, 0x40}), "its rows do not fit the file", "MemoryImageFile::loadTGA"},
      {"x.bmp", with(bmp, 28, {32}), "Only 24-bit BMPs are supported.", "MemoryImageFile::loadBMP"},
      {"x.bmp", cut(bmp, 40), "its header is cut off", "MemoryImageFile::loadBMP"},
      {"x.bmp", cut(bmp, bmp.size() - 1), "its rows do not fit the file", "MemoryImageFile::loadBMP"},
      {"x.bmp", with(bmp, 22, {0xFC, 0xFF, 0xFF, 0xFF}), "unsupported size (4x-4)",
       "MemoryImageFile::checkSize"},
      {"x.bmp", bmpWide, "its rows do not fit the file", "MemoryImageFile::loadBMP"},
      {"x.bmp", bmpOffset, "its rows do not fit the file", "MemoryImageFile::loadBMP"},
      {"x.jpg", cut(jpg, jpg.size() / 2), "Should not ever be called.", "kb_fill_input_buffer"},
      {"x.jpg", cut(jpg, 0), "Should not ever be called.", "kb_fill_input_buffer"},
      {"x.jpg", tga, "Not a JPEG file", "my_error_exit"},
      {"x.jpg", greyJpeg(), "Not implemented.", "MemoryImageFile::loadJPG"},
  };
  for (const auto& c : cases) {
    std::string message = fatalMessage([&] { MemoryImageFile img(c.name, c.bytes); });
    EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
    // The function name is compared too, so a file refused at a different step than expected fails
    // the test.
    EXPECT_NE(message.find(std::string("Function: ") + c.function + "()"), std::string::npos) << message;
  }
}

// A JPEG must not make the library allocate or work without bound: the size is checked before
// decoding starts, the library's memory is capped and the number of scans is limited.
TEST_F(MemoryImageFileTest, JpegsThatAskTooMuchAreRefusedBeforeDecoding) {
  // One hundred scans is the last number accepted; the table below starts with 101.
  const Bytes hundred = progressiveJpeg(100);
  MemoryImageFile sound("p.jpg", hundred);
  EXPECT_EQ(sound.width, 16);
  EXPECT_EQ(sound.height, 16);
  // The lambda saves the picture first and then returns its name, so the file exists by the time
  // fileBytes opens it.
  const Bytes baseline = fileBytes([] {
    Bytes p = pattern(8, 8);
    MemoryImageFile::saveJPG("b.jpg", 80, p.data(), 8, 8);
    return std::string("b.jpg");
  }());
  // A side of 16384 passes the size check and 16385 does not. A progressive file must keep all
  // coefficients in memory: 16384 * 16384 luma values of two bytes are 512 MB already, so the cap
  // of 256 MB stops it.
  const struct {
    Bytes bytes;
    const char* message;
    const char* function;
  } cases[] = {
      {progressiveJpeg(101), "Image 'x.jpg' is damaged: it has more than 100 scans.", "kb_progress_monitor"},
      {withFrameSize(hundred, 16384, 16384), "Image 'x.jpg' is damaged: decoding it needs more than 256 MB.",
       "my_error_exit"},
      {withFrameSize(hundred, 16385, 16), "Image 'x.jpg' has an unsupported size (16385x16).",
       "MemoryImageFile::checkSize"},
      {withFrameSize(baseline, 16, 40000), "Image 'x.jpg' has an unsupported size (16x40000).",
       "MemoryImageFile::checkSize"},
  };
  for (const auto& c : cases) {
    std::string message = fatalMessage([&] { MemoryImageFile img("X.jpg", c.bytes); });
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_NE(message.find(std::string("Function: ") + c.function + "()"), std::string::npos) << message;
  }
}

// A file that made the fuzzer's reader ask the library for gigabytes (the first byte picks the reader).
TEST_F(MemoryImageFileTest, TheFuzzersHugeProgressiveJpegIsRefused) {
  Bytes input;
  ASSERT_TRUE(plat::fs::readWholeFile(VQ4_FUZZ_CORPUS "/image/regress-jpg-too-large", &input));
  // The first byte belongs to the fuzzer, not to the picture. It is checked here and dropped
  // below, so that the reader sees the JPEG from its real start.
  ASSERT_EQ(input.at(0) % 3, 2);
  std::string message =
      fatalMessage([&] { MemoryImageFile("fuzz.jpg", Bytes(input.begin() + 1, input.end())); });
  EXPECT_NE(message.find("Image 'fuzz.jpg' has an unsupported size (65300x33019)."), std::string::npos)
      << message;
}

}  // namespace
