// Star fields, the galaxy, planets and space rocks.
#include <cmath>

#include "Art.h"

namespace {

// Stars on black that wrap at the tile's edges, so tiles join without a seam; the rows below the
// tile (the image is a little taller than the tile) continue from its top.
void stars(cairo_t* cr, const Cell& c, bool streaks) {
  const double tileH = c.p.num("tileH", 254);
  cairo_set_source_rgb(cr, 0, 0, 0.02);
  cairo_paint(cr);
  Rng rng(streaks ? "hyperspace" : "stars");
  int count = streaks ? 140 : 420;
  for (int i = 0; i < count; ++i) {
    double x = rng.range(0, c.w), y = rng.range(0, tileH);
    double size = std::pow(rng.uniform(), 3);
    uint32_t tint = hsv(rng.range(180, 260), rng.range(0, 0.35), 1);
    if (rng.uniform() < 0.12) tint = hsv(rng.range(20, 50), 0.35, 1);
    for (double dx : {-c.w, 0.0, c.w}) {
      for (double dy : {-tileH, 0.0, tileH}) {
        double px = x + dx, py = y + dy;
        if (streaks) {
          double len = 20 + 90 * size;
          cairo_pattern_t* g = cairo_pattern_create_linear(0, py - len, 0, py);
          cairo_pattern_add_color_stop_rgba(g, 0, 0.6, 0.8, 1, 0);
          cairo_pattern_add_color_stop_rgba(g, 1, 0.85, 0.95, 1, 0.9);
          cairo_set_source(cr, g);
          cairo_rectangle(cr, px - 0.6 - size, py - len, 1.2 + 2 * size, len);
          cairo_fill(cr);
          cairo_pattern_destroy(g);
        } else {
          glow(cr, px, py, 1.2 + 3.5 * size, withAlpha(tint, 0.55 + 0.45 * size), 2.2);
          if (size > 0.6) glow(cr, px, py, 1.1, 0xFFFFFFFF, 1);
        }
      }
    }
  }
}

void starfield(cairo_t* cr, const Cell& c) {
  cairo_reset_clip(cr);
  stars(cr, c, false);
}
void hyperspace(cairo_t* cr, const Cell& c) {
  cairo_reset_clip(cr);
  stars(cr, c, true);
}

// A spiral galaxy; the route of the star maps runs from its far side (upper right) to the Sun's
// system (lower left).
void galaxy(cairo_t* cr, const Cell& c) {
  cairo_reset_clip(cr);
  cairo_set_source_rgb(cr, 0, 0, 0.03);
  cairo_paint(cr);
  double x0 = c.w / 2, y0 = c.h / 2;
  Rng rng("galaxy");
  for (int i = 0; i < 350; ++i)
    glow(cr, rng.range(0, c.w), rng.range(0, c.h), rng.range(0.8, 2), 0xC0FFFFFF, 2);
  glow(cr, x0, y0, c.h * 0.55, 0x60402090, 1.2);
  for (int arm = 0; arm < 2; ++arm) {
    for (int i = 0; i < 1400; ++i) {
      double t = std::pow(rng.uniform(), 0.8);
      double a = arm * kPi + t * 3.4 * kPi / 2 + rng.range(-0.25, 0.25) * (1 - t * 0.5);
      double r = 30 + t * c.h * 0.62 + rng.range(-20, 20);
      double px = x0 + r * std::cos(a) * 1.25, py = y0 + r * std::sin(a) * 0.85;
      uint32_t col = mix(0xFFFFF0C0, 0xFF80A0FF, t);
      if (rng.uniform() < 0.08) col = 0xFFFF80C0;
      glow(cr, px, py, rng.range(2, 9) * (1.2 - t * 0.6), withAlpha(col, 0.35), 1.6);
    }
  }
  glow(cr, x0, y0, 120, 0xD0FFF0C0, 1.4);
  glow(cr, x0, y0, 40, 0xFFFFFFFF, 1.2);
}

// The upper half of the globe, its bottom edge on the image's bottom edge. The last row stays
// clear: a sprite's top edge samples it through the texture's wrap.
void earth(cairo_t* cr, const Cell& c) {
  double r = c.w / 2 - 8, x = c.w / 2, y = c.h + r * 0.0;
  auto keepLastRowClear = [&] {
    cairo_rectangle(cr, 0, 0, c.w, c.h - 1);
    cairo_clip(cr);
  };
  keepLastRowClear();
  glow(cr, x, y, r + 8, 0xA060B0FF, 1);
  cairo_arc(cr, x, y, r, 0, 2 * kPi);
  cairo_pattern_t* g = cairo_pattern_create_radial(x - r * 0.3, y - r * 0.6, 0, x, y, r);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.35, 0.7, 1);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.05, 0.25, 0.6);
  fillWith(cr, g, true);
  cairo_clip(cr);
  Rng rng("earth");
  for (int k = 0; k < 7; ++k) {
    double px = rng.range(x - r, x + r), py = rng.range(y - r, y - r * 0.2);
    cairo_save(cr);
    cairo_translate(cr, px, py);
    cairo_scale(cr, rng.range(50, 110), rng.range(25, 50));
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    toon(cr, 0xFF50B050, 0);
  }
  for (int k = 0; k < 10; ++k) {
    ellipse(cr, rng.range(x - r, x + r), rng.range(y - r, y - r * 0.1), rng.range(30, 80), rng.range(5, 10));
    cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
    cairo_fill(cr);
  }
  cairo_reset_clip(cr);
  keepLastRowClear();
  cairo_arc(cr, x, y, r, 0, 2 * kPi);
  setColour(cr, 0xFFB0E0FF, 0.8);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
}

void saturn(cairo_t* cr, const Cell& c) {
  double x = c.w / 2, y = c.h / 2;
  auto rings = [&](bool front) {
    cairo_save(cr);
    cairo_rectangle(cr, 0, front ? y : 0, c.w, c.h / 2);
    cairo_clip(cr);
    for (double k : {1.0, 0.86, 0.74}) {
      ellipse(cr, x, y, c.w * 0.48 * k, c.h * 0.16 * k);
      setColour(cr, mix(0xFFF0D8A0, 0xFFB09060, 1 - k));
      cairo_set_line_width(cr, 7);
      cairo_stroke(cr);
    }
    cairo_restore(cr);
  };
  rings(false);
  cairo_arc(cr, x, y, c.h * 0.36, 0, 2 * kPi);
  toon(cr, 0xFFE8C078, 2.5);
  rings(true);
}

// Rotation frames of a rock: the same lumpy outline turned a step per frame.
void rock(cairo_t* cr, const Cell& c, const std::string& seed, uint32_t body, uint32_t spots, bool snow) {
  Rng rng(seed);
  const int lumps = 11;
  double radii[lumps];
  for (double& r : radii) r = rng.range(0.82, 1.0);
  double a0 = c.cycle() * 2 * kPi;
  double R = c.w * 0.42;
  cairo_translate(cr, c.w / 2, c.h / 2);
  cairo_new_path(cr);
  for (int i = 0; i <= lumps; ++i) {
    double a = a0 + 2 * kPi * i / lumps, r = R * radii[i % lumps];
    cairo_line_to(cr, r * std::cos(a), r * std::sin(a));
  }
  cairo_close_path(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  toon(cr, body, 2);
  for (int k = 0; k < 5; ++k) {
    double a = a0 + rng.range(0, 2 * kPi), d = R * rng.range(0.1, 0.6), r = R * rng.range(0.08, 0.2);
    cairo_arc(cr, d * std::cos(a), d * std::sin(a), r, 0, 2 * kPi);
    setColour(cr, spots, snow ? 0.7 : 0.9);
    cairo_fill(cr);
  }
  shine(cr, -R * 0.35, -R * 0.4, R * 0.25, R * 0.14, snow ? 0.9 : 0.5);
}

void snowball(cairo_t* cr, const Cell& c) {
  rock(cr, c, "snowball", 0xFFE8F4FF, 0xFFB8D0F0, true);
}
void lavaRock(cairo_t* cr, const Cell& c) {
  rock(cr, c, "lava", 0xFF5A3A30, 0xFFFF8020, false);
}

void comet(cairo_t* cr, const Cell& c) {
  double x = c.w / 2, y = c.h / 2;
  glow(cr, x, y, c.w / 2, 0x9080E0FF, 1.3);
  Rng rng("comet");
  cairo_new_path(cr);
  for (int i = 0; i <= 9; ++i) {
    double a = 2 * kPi * i / 9, r = c.w * 0.28 * (i % 9 == 0 ? 1 : rng.range(0.85, 1));
    cairo_line_to(cr, x + r * std::cos(a), y + r * std::sin(a));
  }
  cairo_close_path(cr);
  toon(cr, 0xFFB0D8FF, 3);
  shine(cr, x - 16, y - 18, 14, 8);
}

// The game centres the tail 60 (scaled) ahead of the head along its heading, so the root sits
// 60 px left of the image's centre, on the head, and the tail streams out to the right.
void cometTail(cairo_t* cr, const Cell& c) {
  cairo_translate(cr, c.w / 2 - 60 - 8, 0);
  cairo_scale(cr, (c.w / 2 + 60 + 8) / c.w, 1);
  cairo_move_to(cr, 0, c.h / 2);
  cairo_curve_to(cr, c.w * 0.3, 2, c.w * 0.7, 0, c.w, 0);
  cairo_line_to(cr, c.w, c.h);
  cairo_curve_to(cr, c.w * 0.7, c.h, c.w * 0.3, c.h - 2, 0, c.h / 2);
  cairo_close_path(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, c.w, 0);
  cairo_pattern_add_color_stop_rgba(g, 0, 0.9, 0.97, 1, 0.9);
  cairo_pattern_add_color_stop_rgba(g, 1, 0.4, 0.6, 1, 0);
  fillWith(cr, g);
}

const bool registered = registerArt({
    {"starfield", starfield},
    {"hyperspace", hyperspace},
    {"galaxy", galaxy},
    {"earth", earth},
    {"saturn", saturn},
    {"snowball", snowball},
    {"lavaRock", lavaRock},
    {"comet", comet},
    {"cometTail", cometTail},
});

}  // namespace
