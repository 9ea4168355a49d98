// Glows, flares, smoke, fire, rings, beams and other effects. Glows are bright colour with a soft
// alpha fall-off (the game has no additive blending); what the game tints is white or grey.
#include <cmath>

#include "Art.h"

namespace {

double cx(const Cell& c) {
  return c.w / 2;
}
double cy(const Cell& c) {
  return c.h / 2;
}

// A horizontal band whose alpha follows `profile` across its height (0 top, 1 bottom).
template <typename Profile>
void band(cairo_t* cr, const Cell& c, uint32_t colour, Profile profile) {
  // The profile is sampled at 17 evenly spaced heights and Cairo blends between them, so detail
  // finer than a sixteenth of the height is lost.
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, c.h);
  for (int i = 0; i <= 16; ++i) {
    double v = i / 16.0;
    // A profile returns two numbers: the opacity, and how far the colour is moved towards white.
    auto [a, whiten] = profile(v);
    // The colour is forced to full alpha, so that the profile's opacity is what shapes the band.
    addStop(g, v, lighter(colour, whiten) | 0xFF000000, a);
  }
  paintWith(cr, g);
}

// Bright core, coloured rim: the look of every beam across its width.
std::pair<double, double> beamProfile(double v) {
  double d = std::fabs(v - 0.5) * 2;  // 0 centre, 1 edge
  return {std::pow(1 - d, 1.4), std::pow(1 - d, 3)};
}

// A thin ray of light through the centre, fading towards its ends.
void spike(cairo_t* cr, double x, double y, double angle, double length, double thickness, double alpha) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, angle);
  cairo_scale(cr, length, thickness);
  cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
  cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, alpha);
  cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
  // Cairo fixes a pattern to the transform in force when it becomes the source. Setting it after
  // the scale stretches the fade together with the circle.
  cairo_set_source(cr, g);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_fill(cr);
  // The context holds its own reference to the pattern, so this only gives up the one from its
  // creation.
  cairo_pattern_destroy(g);
  cairo_restore(cr);
}

void blur(cairo_t* cr, const Cell& c) {
  glow(cr, cx(c), cy(c), c.w / 2, 0xFFFFFFFF, 1.6);
}

void smoke(cairo_t* cr, const Cell& c) {
  // The index is part of the seed: each frame has its own arrangement of puffs, but the same frame
  // comes out alike each time it is drawn.
  Rng rng("smoke" + std::to_string(c.index));
  double t = c.phase();
  // Opacity falls from 0.9 to 0.36 as the puffs spread and grow; their base radius doubles from
  // 0.18 to 0.36 of the width.
  double alpha = 0.9 * (1 - t * 0.6);
  for (int i = 0; i < 7; ++i) {
    double a = rng.range(0, 2 * kPi), d = rng.range(0, 0.22) * c.w * (0.5 + t);
    double r = c.w * (0.18 + 0.18 * t) * rng.range(0.7, 1.1);
    glow(cr, cx(c) + d * std::cos(a), cy(c) + d * std::sin(a), r, withAlpha(0xFFD8D8D8, alpha), 1.3);
  }
}

void fireball(cairo_t* cr, const Cell& c) {
  Rng rng("fire" + std::to_string(c.index));
  double t = c.phase();
  for (int i = 0; i < 6; ++i) {
    double a = rng.range(0, 2 * kPi), d = rng.range(0, 0.2) * c.w * (0.4 + t);
    double r = c.w * (0.2 + 0.2 * t) * rng.range(0.7, 1.0);
    // The fire cools from pale yellow to orange over the phase, while its opacity drops from 1 to
    // 0.3.
    uint32_t col = mix(0xFFFFF0A0, 0xFFFF8040, t);
    glow(cr, cx(c) + d * std::cos(a), cy(c) + d * std::sin(a), r, withAlpha(col, 1 - t * 0.7), 1.2);
  }
  // The white core shrinks and fades together: halfway through it has half its radius and half its
  // opacity, and at phase 1 nothing is left.
  glow(cr, cx(c), cy(c), c.w * 0.25 * (1 - t), withAlpha(0xFFFFFFFF, 1 - t), 1.5);
}

// Rows of a ring: the top row is the outer edge. Bright in the middle, soft at both edges.
void ringBand(cairo_t* cr, const Cell& c) {
  auto colours = split(c.p.str("colours"), ',');
  // Each index takes the next colour, starting again after the last. The list must hold at least
  // one entry, or the remainder would be a division by zero.
  uint32_t col = parseColour(colours[c.index % colours.size()]);
  band(cr, c, col, [](double v) {
    // The peak lies at 0.45, slightly towards the outer edge. Opacity there is 1, about 0.08 at
    // the top row and 0 at the bottom. The max keeps the base of pow from going negative, which
    // would give no valid number with the exponent 1.5.
    double d = std::fabs(v - 0.45) / 0.55;
    return std::pair{std::pow(std::max(0.0, 1 - d), 1.5), 0.5 * std::pow(std::max(0.0, 1 - d), 4)};
  });
}

void glint(cairo_t* cr, const Cell& c) {
  glow(cr, cx(c), cy(c), c.w * 0.3, 0xC0FFFFFF, 2);
  // Each spike passes through the centre, so two at right angles make a star of four points.
  for (int k = 0; k < 2; ++k) spike(cr, cx(c), cy(c), k * kPi / 2, c.w / 2, c.w * 0.06, 1);
}

// Diagonal stripes that tile left to right across the whole width.
void warningStripes(cairo_t* cr, const Cell& c) {
  const int stripes = 8;
  double period = c.w / stripes;
  // Each stripe leans right by 0.6 of the height, which leaves a gap at the upper left; the extra
  // stripe at k = -1 fills it with what leaves on the right. One extra is enough while the lean is
  // at most 1.5 periods. The number of stripes must be whole for the edges to match.
  for (int k = -1; k <= stripes; ++k) {
    double x = k * period;
    cairo_move_to(cr, x, c.h);
    cairo_line_to(cr, x + period / 2, c.h);
    cairo_line_to(cr, x + period / 2 + c.h * 0.6, 0);
    cairo_line_to(cr, x + c.h * 0.6, 0);
    cairo_close_path(cr);
  }
  cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
  cairo_fill(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  cairo_rectangle(cr, 0, 0, c.w, 3);
  cairo_rectangle(cr, 0, c.h - 3, c.w, 3);
  cairo_fill(cr);
}

void feather(cairo_t* cr, const Cell& c) {
  cairo_translate(cr, cx(c), cy(c));
  double a = c.cycle() * 2 * kPi;
  cairo_rotate(cr, a);
  // The squeeze is set after the rotation, so it acts across the feather's own width and looks
  // like a tumble. It runs from 1 down to 0.45 twice per turn and never reaches zero.
  cairo_scale(cr, 1, 0.45 + 0.55 * std::fabs(std::cos(a)));
  // The shape is laid out for a width of 16 and scales with the cell, but the line widths stay
  // fixed.
  double s = c.w / 16;
  cairo_move_to(cr, -7 * s, 0);
  cairo_curve_to(cr, -3 * s, -4 * s, 4 * s, -4 * s, 7 * s, 0);
  cairo_curve_to(cr, 4 * s, 3.5 * s, -3 * s, 3.5 * s, -7 * s, 0);
  toon(cr, 0xFFFFF4E0, 0.8);
  cairo_move_to(cr, -7 * s, 0), cairo_line_to(cr, 6 * s, 0);
  setColour(cr, 0xFFC0A080);
  cairo_set_line_width(cr, 0.7);
  cairo_stroke(cr);
}

void dot(cairo_t* cr, const Cell& c) {
  glow(cr, cx(c), cy(c), c.w / 2, 0xFFFFFFFF, 1.2);
}

void puff(cairo_t* cr, const Cell& c) {
  glow(cr, cx(c), cy(c), c.w / 2, 0xFFE0F0FF, 1.4);
}

// A horizontal streak, its bright head at the right end.
void streak(cairo_t* cr, const Cell& c) {
  uint32_t from = c.p.colour("from", 0xFFFFFFFF), to = c.p.colour("to", 0xFFFFFFFF);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, c.w, 0);
  addStop(g, 0, from, 0);
  addStop(g, 1, to);
  cairo_move_to(cr, 0, cy(c));
  // The tail starts as a point on the left edge and widens to a half circle of radius 0.4 * h. The
  // circle's centre is h / 2 from the right, so the cell must be wider than that.
  cairo_line_to(cr, c.w - c.h / 2, cy(c) - c.h * 0.4);
  cairo_arc(cr, c.w - c.h / 2, cy(c), c.h * 0.4, -kPi / 2, kPi / 2);
  cairo_close_path(cr);
  fillWith(cr, g);
}

void flare(cairo_t* cr, const Cell& c) {
  uint32_t col = c.p.colour("colour", 0xFFFFFFFF);
  glow(cr, cx(c), cy(c), c.w / 2, withAlpha(col, 0.8), 1.8);
  glow(cr, cx(c), cy(c), c.w * 0.22, 0xFFFFFFFF, 1.5);
  for (int k = 0; k < 4; ++k)
    spike(cr, cx(c), cy(c), k * kPi / 4, c.w / 2, c.w * 0.035, k % 2 == 0 ? 0.9 : 0.5);
}

// A blob with droplets round it, for the egg white on the glass.
void blobShape(cairo_t* cr, Rng& rng, double x, double y, double r, int lobes) {
  cairo_new_sub_path(cr);
  std::vector<double> radii;
  // The radii are chosen before any curve is drawn, because the last lobe has to end at the radius
  // of the first for the outline to close without a step.
  for (int i = 0; i < lobes; ++i) radii.push_back(r * rng.range(0.75, 1.15));
  for (int i = 0; i <= lobes; ++i) {
    double a0 = 2 * kPi * i / lobes, a1 = 2 * kPi * (i + 1) / lobes;
    double r0 = radii[i % lobes], r1 = radii[(i + 1) % lobes];
    if (i == 0) cairo_move_to(cr, x + r0 * std::cos(a0), y + r0 * std::sin(a0));
    if (i == lobes) break;
    double am = (a0 + a1) / 2, k = 1.2;
    // The control points lie 0.3 radians inside each end and 1.2 times further out, which makes
    // the lobe bulge. With nine lobes of about 0.70 radians they keep their order; beyond ten
    // lobes they would cross.
    cairo_curve_to(cr, x + r0 * k * std::cos(a0 + 0.3), y + r0 * k * std::sin(a0 + 0.3),
                   x + r1 * k * std::cos(a1 - 0.3), y + r1 * k * std::sin(a1 - 0.3), x + r1 * std::cos(a1),
                   y + r1 * std::sin(a1));
    (void)am;
  }
  cairo_close_path(cr);
}

void splat(cairo_t* cr, const Cell& c) {
  // The seed is a parameter, so skins can share this code and still have different shapes.
  Rng rng(c.p.str("seed", "splat"));
  uint32_t col = c.p.colour("colour", 0xFFFFFFFF);
  blobShape(cr, rng, cx(c), cy(c), c.w * 0.3, 9);
  for (int i = 0; i < 9; ++i) {
    double a = rng.range(0, 2 * kPi), d = c.w * rng.range(0.32, 0.44), r = c.w * rng.range(0.02, 0.05);
    // Without a new sub-path, cairo_arc would draw a line from the previous shape to the droplet.
    // Droplets reach at most 0.49 of the width from the centre, so they stay inside the cell.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx(c) + d * std::cos(a), cy(c) + d * std::sin(a), r, 0, 2 * kPi);
  }
  setColour(cr, col, 0.78);
  // Blob and droplets are filled as one path, so overlaps do not become more opaque. The path is
  // preserved for the white rim.
  cairo_fill_preserve(cr);
  setColour(cr, 0xFFFFFFFF, 0.9);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  shine(cr, cx(c) - c.w * 0.1, cy(c) - c.w * 0.12, c.w * 0.08, c.w * 0.04, 0.7);
}

void yolk(cairo_t* cr, const Cell& c) {
  ellipse(cr, cx(c), cy(c), c.w * 0.42, c.h * 0.4);
  toon(cr, 0xFFFFB000, 2);
  shine(cr, cx(c) - c.w * 0.14, cy(c) - c.h * 0.14, c.w * 0.1, c.h * 0.06, 0.75);
}

void blackHole(cairo_t* cr, const Cell& c) {
  // A dark core ringed by a swirl of violet light: turning shows through the spiral arms.
  for (int arm = 0; arm < 3; ++arm) {
    for (int k = 0; k < 40; ++k) {
      double t = k / 40.0;
      double a = arm * 2 * kPi / 3 + t * 4;
      double r = c.w * (0.12 + 0.36 * t);
      glow(cr, cx(c) + r * std::cos(a), cy(c) + r * std::sin(a), c.w * 0.06 * (1 - t * 0.5),
           withAlpha(mix(0xFFFFE0FF, 0xFF6020C0, t), 0.5 * (1 - t)), 1.5);
    }
  }
  // The darkness goes over the arms, and the solid disc of 0.14 then hides their starting points
  // at 0.12.
  glow(cr, cx(c), cy(c), c.w * 0.3, 0xFF000000, 0.6);
  cairo_arc(cr, cx(c), cy(c), c.w * 0.14, 0, 2 * kPi);
  setColour(cr, 0xFF000000);
  cairo_fill(cr);
}

void sun(cairo_t* cr, const Cell& c) {
  glow(cr, cx(c), cy(c), c.w / 2, 0x80FFC040, 1.5);
  cairo_arc(cr, cx(c), cy(c), c.w * 0.36, 0, 2 * kPi);
  cairo_pattern_t* g =
      cairo_pattern_create_radial(cx(c) - c.w * 0.08, cy(c) - c.w * 0.08, 0, cx(c), cy(c), c.w * 0.36);
  cairo_pattern_add_color_stop_rgb(g, 0, 1, 1, 0.85);
  cairo_pattern_add_color_stop_rgb(g, 0.6, 1, 0.85, 0.25);
  cairo_pattern_add_color_stop_rgb(g, 1, 1, 0.55, 0.1);
  fillWith(cr, g);
}

void corona(cairo_t* cr, const Cell& c) {
  Rng rng("corona");
  for (int i = 0; i < 24; ++i) {
    // Rays are 15 degrees apart and stray by at most about 3, so they look irregular but keep
    // their order.
    double a = i * 2 * kPi / 24 + rng.range(-0.05, 0.05);
    double len = c.w * rng.range(0.4, 0.5);
    cairo_save(cr);
    cairo_translate(cr, cx(c), cy(c));
    cairo_rotate(cr, a);
    cairo_move_to(cr, c.w * 0.2, -c.w * 0.05);
    cairo_line_to(cr, len, 0);
    cairo_line_to(cr, c.w * 0.2, c.w * 0.05);
    cairo_close_path(cr);
    // The gradient is built in the rotated frame and ends at this ray's own length, so short and
    // long rays alike fade out exactly at their tips.
    cairo_pattern_t* g = cairo_pattern_create_linear(c.w * 0.2, 0, len, 0);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.85, 0.4, 0.55);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.6, 0.2, 0);
    fillWith(cr, g);
    cairo_restore(cr);
  }
  glow(cr, cx(c), cy(c), c.w * 0.45, 0x90FFB040, 1.3);
}

// A jagged bolt that leaves both side edges at mid-height, so it tiles.
void lightning(cairo_t* cr, const Cell& c) {
  Rng rng("lightning");
  band(cr, c, 0xFF4080FF, [](double v) {
    double d = std::fabs(v - 0.5) * 2;
    return std::pair{0.35 * std::pow(1 - d, 2), 0.0};
  });
  // Each pass has its own seed and so its own path: a wide translucent blue bolt, then a thin
  // white one over it.
  for (int pass = 0; pass < 2; ++pass) {
    Rng path("bolt" + std::to_string(pass));
    cairo_move_to(cr, 0, cy(c));
    // A width of 220 gives 20 segments with 19 kinks between them. Below a width of 22 there are
    // none, and the bolt is a straight line.
    const int n = static_cast<int>(c.w / 11);  // a kink every 11 pixels or so
    for (int i = 1; i < n; ++i) cairo_line_to(cr, c.w * i / n, cy(c) + path.range(-0.35, 0.35) * c.h);
    cairo_line_to(cr, c.w, cy(c));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColour(cr, pass == 0 ? 0xC080C0FF : 0xFFFFFFFF);
    cairo_set_line_width(cr, pass == 0 ? 6 : 2);
    cairo_stroke(cr);
  }
}

void laserBand(cairo_t* cr, const Cell& c) {
  uint32_t col = c.p.colour("colour", 0xFFFF4040);
  band(cr, c, col, beamProfile);
  // Faint pulses along the beam show its scrolling; 4 per width keeps the tiling seamless.
  for (int k = 0; k < 4; ++k)
    glow(cr, (k + 0.5) * c.w / 4, cy(c), c.h * 0.45, withAlpha(0xFFFFFFFF, 0.25), 2);
}

void thickRay(cairo_t* cr, const Cell& c) {
  // The ray widens from 0.3 of the height on either side at the left to 0.45 at the rounded right
  // end. The gradient runs across it, from a clear red edge to a pale core.
  cairo_move_to(cr, 0, cy(c) - c.h * 0.3);
  cairo_line_to(cr, c.w - c.h / 2, cy(c) - c.h * 0.45);
  cairo_arc(cr, c.w - c.h / 2, cy(c), c.h * 0.45, -kPi / 2, kPi / 2);
  cairo_line_to(cr, 0, cy(c) + c.h * 0.3);
  cairo_close_path(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, c.h);
  cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.3, 0.2, 0);
  cairo_pattern_add_color_stop_rgba(g, 0.3, 1, 0.4, 0.3, 0.9);
  cairo_pattern_add_color_stop_rgba(g, 0.5, 1, 1, 0.9, 1);
  cairo_pattern_add_color_stop_rgba(g, 0.7, 1, 0.4, 0.3, 0.9);
  cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.3, 0.2, 0);
  fillWith(cr, g);
}

// Fan and spindle beams: v runs across the beam, u along it and wraps every texture width.
void taperBand(cairo_t* cr, const Cell& c) {
  uint32_t col = c.p.colour("colour", 0xFFFF3030);
  band(cr, c, col, beamProfile);
  for (int k = 0; k < 3; ++k) {
    double x = (k + 0.5) * c.w / 3;
    // Each glow is repeated one width to the left and right. What spills over one edge is supplied
    // at the opposite one by a copy, so the texture wraps without a seam.
    for (double dx : {-c.w, 0.0, c.w})
      glow(cr, x + dx, cy(c), c.h * 0.5, withAlpha(lighter(col, 0.6), 0.35), 2);
  }
}

void plasma(cairo_t* cr, const Cell& c) {
  bool noisy = c.p.num("noise") != 0;
  band(cr, c, 0xFFFF60FF, beamProfile);
  Rng rng(noisy ? "plasma-noise" : "plasma");
  // A width of 210 gives 10 large soft blobs, or 42 small ones with noise.
  int blobs = static_cast<int>(c.w / (noisy ? 5 : 21));  // as dense for every width
  for (int i = 0; i < blobs; ++i) {
    // Noise scatters blobs up to 0.35 of the height from the middle, the smooth kind only 0.15.
    // The random numbers are taken in sequence, so an added or moved call changes the blobs after
    // it.
    double x = rng.range(0, c.w), y = cy(c) + rng.range(-0.25, 0.25) * c.h * (noisy ? 1.4 : 0.6);
    double r = c.h * rng.range(0.15, noisy ? 0.3 : 0.5);
    for (double dx : {-c.w, 0.0, c.w}) glow(cr, x + dx, y, r, withAlpha(0xFFFFE0FF, noisy ? 0.6 : 0.35), 1.6);
  }
}

// The ship's flame: root at the top of the skin, tip at the bottom; pre-coloured per player.
void flame(cairo_t* cr, const Cell& c) {
  auto colours = split(c.p.str("colours"), ',');
  // As in ringBand, the index wraps round the colour list, which must not be empty.
  uint32_t col = parseColour(colours[c.index % colours.size()]);
  cairo_move_to(cr, c.w * 0.1, 2);
  cairo_curve_to(cr, c.w * 0.1, c.h * 0.45, c.w * 0.4, c.h * 0.75, c.w * 0.5, c.h - 1);
  cairo_curve_to(cr, c.w * 0.6, c.h * 0.75, c.w * 0.9, c.h * 0.45, c.w * 0.9, 2);
  cairo_close_path(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, c.h);
  // The flame is white at the root, tinted from about a third of its length, and fades to nothing
  // at the tip.
  addStop(g, 0, 0xFFFFFFFF);
  addStop(g, 0.3, lighter(col, 0.4), 0.95);
  addStop(g, 1, col, 0);
  fillWith(cr, g);
}

// A UFO gun arm: segmented, its root at the left end.
void tentacle(cairo_t* cr, const Cell& c) {
  bool flip = c.p.num("flip", 0) != 0;
  // Here flip changes only the shade of green, not the shape.
  uint32_t body = flip ? 0xFF60C080 : 0xFF80D060;
  cairo_move_to(cr, 0, 2);
  cairo_curve_to(cr, c.w * 0.5, 3, c.w * 0.8, 5, c.w, cy(c) - 2);
  cairo_line_to(cr, c.w, cy(c) + 2);
  cairo_curve_to(cr, c.w * 0.8, c.h - 5, c.w * 0.5, c.h - 3, 0, c.h - 2);
  cairo_close_path(cr);
  toon(cr, body, 1.5);
  for (int k = 1; k < 8; ++k) {
    // The ring length follows a straight-line estimate of the taper, not the curve itself: at a
    // height of 24, half is 9.25 at the first ring and 4.75 at the last. Reshaping the outline
    // means adjusting this too.
    double x = c.w * k / 8, half = (c.h / 2 - 2) * (1 - 0.6 * k / 8.0);
    cairo_move_to(cr, x, cy(c) - half + 1);
    cairo_line_to(cr, x, cy(c) + half - 1);
  }
  setColour(cr, darker(body, 0.4));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

void snowflake(cairo_t* cr, const Cell& c) {
  cairo_translate(cr, cx(c), cy(c));
  double r = c.w * 0.44;
  // The first pass lays down a wide, half-transparent blue outline and the second a narrower white
  // line on top.
  for (int pass = 0; pass < 2; ++pass) {
    for (int k = 0; k < 6; ++k) {
      // Save and restore cover the rotation but not the path, so all six arms collect in one path.
      // The single stroke afterwards keeps the translucent pass even where arms meet.
      cairo_save(cr);
      cairo_rotate(cr, k * kPi / 3);
      cairo_move_to(cr, 0, 0), cairo_line_to(cr, 0, -r);
      for (double at : {0.45, 0.7}) {
        cairo_move_to(cr, 0, -r * at), cairo_line_to(cr, -r * 0.22, -r * (at + 0.2));
        cairo_move_to(cr, 0, -r * at), cairo_line_to(cr, r * 0.22, -r * (at + 0.2));
      }
      cairo_restore(cr);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, pass == 0 ? 4 : 2);
    cairo_set_source_rgba(cr, pass == 0 ? 0.6 : 1, pass == 0 ? 0.8 : 1, 1, pass == 0 ? 0.5 : 1);
    cairo_stroke(cr);
  }
}

void solid(cairo_t* cr, const Cell& c) {
  setColour(cr, c.p.colour("colour", 0xFFFFFFFF));
  // Painting needs no path: it covers everything within the current clip.
  cairo_paint(cr);
}

// This table works like the one for the creatures. Both constants can be called registered because
// each sits in an unnamed namespace.
const bool registered = registerArt({
    {"blur", blur},
    {"smoke", smoke},
    {"fireball", fireball},
    {"ringBand", ringBand},
    {"glint", glint},
    {"warningStripes", warningStripes},
    {"feather", feather},
    {"dot", dot},
    {"puff", puff},
    {"streak", streak},
    {"flare", flare},
    {"splat", splat},
    {"yolk", yolk},
    {"blackHole", blackHole},
    {"sun", sun},
    {"corona", corona},
    {"lightning", lightning},
    {"laserBand", laserBand},
    {"thickRay", thickRay},
    {"taperBand", taperBand},
    {"plasma", plasma},
    {"flame", flame},
    {"tentacle", tentacle},
    {"snowflake", snowflake},
    {"solid", solid},
});

}  // namespace
