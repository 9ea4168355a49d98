// A straight-alpha picture and the conversions between it and cairo surfaces.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// Rows from the top, pixels as 0xAARRGGBB (bytes B, G, R, A in memory), alpha not premultiplied.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Picture fromSurface(cairo_surface_t* surface);
// A new image surface holding the picture (premultiplied, as cairo wants it).
cairo_surface_t* toSurface(const Picture& picture);

// Gives every fully transparent pixel the colour of its visible neighbours, so that bilinear
// filtering leaves no dark fringe; pixels far from any visible one take `rest`.
void bleedTransparent(Picture& picture, uint32_t rest);
// Sets every fully transparent pixel's colour to `rgb`.
void clearTransparent(Picture& picture, uint32_t rgb);
