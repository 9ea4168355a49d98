/*
 * Converts pictures to and from cairo surfaces and sets the colour hidden under fully transparent
 * pixels. Cairo's ARGB32 stores colour multiplied by alpha, while a Picture keeps it plain, so
 * each direction rescales the channels. The hidden colour matters when an image is filtered, as
 * neighbouring texels are then blended in.
 */
#include "Picture.h"

#include <cstring>

Picture fromSurface(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  Picture picture;
  picture.width = cairo_image_surface_get_width(surface);
  picture.height = cairo_image_surface_get_height(surface);
  picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < picture.height; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < picture.width; ++x) {
      uint32_t p = row[x];
      uint32_t a = p >> 24;
      uint32_t out = 0;
      // Skips the division by a zero alpha; such pixels become 0.
      if (a != 0) {
        // Half of alpha is added to round: 64 at alpha 128 gives (16320 + 64) / 128 = 128.
        auto un = [a](uint32_t c) { return (c * 255 + a / 2) / a; };
        out = a << 24 | un(p >> 16 & 255) << 16 | un(p >> 8 & 255) << 8 | un(p & 255);
      }
      picture.at(x, y) = out;
    }
  }
  return picture;
}

// The caller owns the surface and must destroy it.
cairo_surface_t* toSurface(const Picture& picture) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width, picture.height);
  unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < picture.height; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < picture.width; ++x) {
      uint32_t p = picture.at(x, y);
      uint32_t a = p >> 24;
      auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
      row[x] = a << 24 | pre(p >> 16 & 255) << 16 | pre(p >> 8 & 255) << 8 | pre(p & 255);
    }
  }
  // Cairo has to be told of pixels written behind its back.
  cairo_surface_mark_dirty(surface);
  return surface;
}

// Spreads edge colours outwards one pixel per pass, four in all; whatever lies farther gets the
// rest colour.
void bleedTransparent(Picture& picture, uint32_t rest) {
  const int w = picture.width, h = picture.height;
  std::vector<char> known(picture.pixels.size());
  for (size_t i = 0; i < known.size(); ++i) known[i] = (picture.pixels[i] >> 24) != 0;
  for (int pass = 0; pass < 4; ++pass) {
    // Each pass reads the old state and writes to copies, or colour would run on along the scan
    // direction within a single pass.
    std::vector<char> next = known;
    std::vector<uint32_t> colours = picture.pixels;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        size_t i = static_cast<size_t>(y) * w + x;
        if (known[i]) continue;
        uint32_t r = 0, g = 0, b = 0, n = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            // Neighbours wrap round the edges, so a tiled image also bleeds across its seams.
            int nx = (x + dx + w) % w, ny = (y + dy + h) % h;
            size_t j = static_cast<size_t>(ny) * w + nx;
            if (!known[j]) continue;
            uint32_t p = picture.pixels[j];
            r += p >> 16 & 255, g += p >> 8 & 255, b += p & 255, ++n;
          }
        }
        if (n == 0) continue;
        colours[i] = (r / n) << 16 | (g / n) << 8 | b / n;
        next[i] = 1;
      }
    }
    picture.pixels.swap(colours);
    known.swap(next);
  }
  for (size_t i = 0; i < known.size(); ++i)
    if (!known[i]) picture.pixels[i] = rest & 0xFFFFFF;
  // Bled colours stay fully transparent.
  for (auto& p : picture.pixels)
    if ((p >> 24) == 0) p &= 0xFFFFFF;
}

void clearTransparent(Picture& picture, uint32_t rgb) {
  for (auto& p : picture.pixels)
    if ((p >> 24) == 0) p = rgb & 0xFFFFFF;
}
