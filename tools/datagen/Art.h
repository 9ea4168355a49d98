// Drawing routines for skins, found by the names that the manifest gives them, and the small
// kit of shapes and colours that keeps every picture in one style.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "Params.h"

// The skin being drawn: cairo's origin is its top-left corner, y down, clipped to w x h.
struct Cell {
  int index = 0;  // within its group of cells
  int count = 1;
  double w = 0, h = 0;
  const Params& p;
  // 0 at the first cell, 1 at the last: for strips whose last frame is an end state.
  double phase() const { return count > 1 ? static_cast<double>(index) / (count - 1) : 0; }
  // 0 up to 1 - 1/count: for cycles that wrap round.
  double cycle() const { return static_cast<double>(index) / count; }
};

using ArtFn = std::function<void(cairo_t*, const Cell&)>;

bool registerArt(std::initializer_list<std::pair<const char*, ArtFn>> routines);
const ArtFn& findArt(const std::string& name);

// The data folder, for routines that read source files (SVG drawings).
const std::string& dataDir();
void setDataDir(const std::string& dir);

// ---- colours --------------------------------------------------------------------------------
constexpr uint32_t kInk = 0xFF1B1033;  // the outline colour of every cartoon shape
// The outline colour of the skin being drawn: kInk, or a neutral one for art that the game tints.
uint32_t ink();
void setInk(uint32_t colour);

void setColour(cairo_t* cr, uint32_t argb);
void setColour(cairo_t* cr, uint32_t argb, double alpha);  // alpha scales the colour's own
uint32_t mix(uint32_t a, uint32_t b, double t);
uint32_t lighter(uint32_t c, double t);  // towards white
uint32_t darker(uint32_t c, double t);   // towards black
uint32_t withAlpha(uint32_t c, double alpha);
uint32_t hsv(double hueDegrees, double saturation, double value);

// A colour stop of a gradient, from a 0xAARRGGBB colour (its alpha scaled by `alpha`).
void addStop(cairo_pattern_t* gradient, double at, uint32_t argb, double alpha = 1);

// Fills the current path with the pattern (keeping the path when asked) and releases the pattern.
void fillWith(cairo_t* cr, cairo_pattern_t* pattern, bool keepPath = false);
// Paints the whole clip with the pattern and releases it.
void paintWith(cairo_t* cr, cairo_pattern_t* pattern);

// ---- paths ----------------------------------------------------------------------------------
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void star(cairo_t* cr, double cx, double cy, int points, double outer, double inner, double turn);

// ---- fills ----------------------------------------------------------------------------------
// The cartoon look: a body colour lit from the top left, and an ink outline.
void toon(cairo_t* cr, uint32_t body, double line);
// A flat fill with an outline.
void flat(cairo_t* cr, uint32_t body, double line);
// A soft round glow: `colour` at the centre fading to transparent at radius r.
void glow(cairo_t* cr, double cx, double cy, double r, uint32_t colour, double softness = 2);
// A small white highlight blob, the cartoon shine.
void shine(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha = 0.8);

// ---- numbers --------------------------------------------------------------------------------
constexpr double kPi = 3.14159265358979323846;

// A small fixed-seed generator, so every run draws the same picture.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  explicit Rng(const std::string& seed);
  uint64_t next();
  double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

 private:
  uint64_t state_;
};
