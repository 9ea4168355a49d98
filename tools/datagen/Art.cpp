/*
 * Keeps a table of named drawing routines and supplies the cairo shapes, fills and colour sums for
 * drawing. Colours travel as 0xAARRGGBB integers, split by channel() into parts from 0 to 1 and
 * joined again by pack(). The path functions add a closed shape to cairo's current path; toon()
 * and flat() fill that path, outline it and clear it, so the shape must come first. The ink is
 * kept per thread, while the table and the data folder are shared by the whole process.
 */
#include "Art.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace {

// A static inside a function is built at first use, so registerArt() works even from another
// file's static initialiser, before main().
std::map<std::string, ArtFn>& routines() {
  static std::map<std::string, ArtFn> table;
  return table;
}

std::string& dataFolder() {
  static std::string dir;
  return dir;
}

// The same seed on every machine and library (std::hash makes no such promise).
uint64_t fnv1a(const std::string& text) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

double channel(uint32_t c, int shift) {
  return (c >> shift & 255) / 255.0;
}

uint32_t pack(double a, double r, double g, double b) {
  auto q = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return q(a) << 24 | q(r) << 16 | q(g) << 8 | q(b);
}

}  // namespace

bool registerArt(std::initializer_list<std::pair<const char*, ArtFn>> list) {
  for (const auto& [name, fn] : list) {
    if (!routines().emplace(name, fn).second) throw std::logic_error(std::string("art twice: ") + name);
  }
  return true;
}

const ArtFn& findArt(const std::string& name) {
  auto it = routines().find(name);
  if (it == routines().end()) throw std::runtime_error("no drawing routine '" + name + "'");
  // The reference stays good while more routines are registered, since std::map does not move its
  // nodes.
  return it->second;
}

thread_local uint32_t currentInk = kInk;
uint32_t ink() {
  return currentInk;
}
void setInk(uint32_t colour) {
  currentInk = colour;
}

const std::string& dataDir() {
  return dataFolder();
}
void setDataDir(const std::string& dir) {
  dataFolder() = dir;
}

void setColour(cairo_t* cr, uint32_t c) {
  setColour(cr, c, 1);
}

void setColour(cairo_t* cr, uint32_t c, double alpha) {
  cairo_set_source_rgba(cr, channel(c, 16), channel(c, 8), channel(c, 0), channel(c, 24) * alpha);
}

uint32_t mix(uint32_t a, uint32_t b, double t) {
  auto m = [&](int s) { return channel(a, s) + (channel(b, s) - channel(a, s)) * t; };
  return pack(m(24), m(16), m(8), m(0));
}

uint32_t lighter(uint32_t c, double t) {
  // The OR fills red, green and blue but keeps the alpha of c: black 0xFF000000 at 0.35 gives
  // 89.25 a channel, rounded to 0xFF595959.
  return mix(c, c | 0xFFFFFF, t);
}
uint32_t darker(uint32_t c, double t) {
  return mix(c, c & 0xFF000000, t);
}
uint32_t withAlpha(uint32_t c, double alpha) {
  return pack(alpha, channel(c, 16), channel(c, 8), channel(c, 0));
}

uint32_t hsv(double hue, double s, double v) {
  // The inner fmod can be negative, so 360 is added and the remainder taken again: -30 becomes
  // 330, then 5.5, which is sector 5 with f 0.5.
  hue = std::fmod(std::fmod(hue, 360) + 360, 360) / 60;
  int sector = static_cast<int>(hue);
  double f = hue - sector, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  double rgb[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
  return pack(1, rgb[sector][0], rgb[sector][1], rgb[sector][2]);
}

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_close_path(cr);
  // The path survives the restore but the scaling does not, so a later stroke has an even width. A
  // radius of 0 would put the context in an error state.
  cairo_restore(cr);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Keeps the corners from overlapping: w 10, h 4 and r 5 give a radius of 2, so the short sides
  // become half circles.
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

void star(cairo_t* cr, double cx, double cy, int points, double outer, double inner, double turn) {
  cairo_new_sub_path(cr);
  for (int i = 0; i < 2 * points; ++i) {
    // As y points down, minus a quarter turn puts the first point at the top when turn is 0; 5
    // points give 10 corners, 36 degrees apart.
    double a = turn - kPi / 2 + i * kPi / points;
    double r = i % 2 == 0 ? outer : inner;
    cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
  }
  cairo_close_path(cr);
}

void addStop(cairo_pattern_t* gradient, double at, uint32_t c, double alpha) {
  cairo_pattern_add_color_stop_rgba(gradient, at, channel(c, 16), channel(c, 8), channel(c, 0),
                                    channel(c, 24) * alpha);
}

void fillWith(cairo_t* cr, cairo_pattern_t* pattern, bool keepPath) {
  cairo_set_source(cr, pattern);
  if (keepPath)
    cairo_fill_preserve(cr);
  else
    cairo_fill(cr);
  // The context holds its own reference; this drops the caller's, so the caller must not destroy
  // the pattern again.
  cairo_pattern_destroy(pattern);
}

void paintWith(cairo_t* cr, cairo_pattern_t* pattern) {
  cairo_set_source(cr, pattern);
  cairo_paint(cr);
  cairo_pattern_destroy(pattern);
}

namespace {

// Strokes the current path in the ink colour and clears it.
void inkOutline(cairo_t* cr, double line) {
  if (line > 0) {
    setColour(cr, ink());
    cairo_set_line_width(cr, line);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
  }
  cairo_new_path(cr);
}

}  // namespace

void toon(cairo_t* cr, uint32_t body, double line) {
  double x0, y0, x1, y1;
  cairo_path_extents(cr, &x0, &y0, &x1, &y1);
  double r = std::max(x1 - x0, y1 - y0);
  cairo_pattern_t* light = cairo_pattern_create_radial(x0 + (x1 - x0) * 0.35, y0 + (y1 - y0) * 0.3, 0,
                                                       x0 + (x1 - x0) * 0.35, y0 + (y1 - y0) * 0.3, r);
  addStop(light, 0, lighter(body, 0.35));
  addStop(light, 0.55, body);
  addStop(light, 1, darker(body, 0.35));
  fillWith(cr, light, true);
  inkOutline(cr, line);
}

void flat(cairo_t* cr, uint32_t body, double line) {
  setColour(cr, body);
  cairo_fill_preserve(cr);
  inkOutline(cr, line);
}

void glow(cairo_t* cr, double cx, double cy, double r, uint32_t colour, double softness) {
  cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
  // Nine stops follow the curve, as cairo fades in a straight line between them; softness 2 leaves
  // a quarter of the alpha at half the radius.
  for (int i = 0; i <= 8; ++i) {
    double t = i / 8.0;
    double a = std::pow(1 - t, softness);
    addStop(g, t, colour, a);
  }
  cairo_set_source(cr, g);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

void shine(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha) {
  ellipse(cr, cx, cy, rx, ry);
  cairo_set_source_rgba(cr, 1, 1, 1, alpha);
  cairo_fill(cr);
}

Rng::Rng(const std::string& seed) : Rng(fnv1a(seed)) {}

uint64_t Rng::next() {
  // The odd step takes the state through all 2^64 values before one repeats, with unsigned
  // overflow wrapping. Each call moves it, so an extra draw shifts the numbers that later calls
  // get.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
