// Ships, bullets, vehicles and machines. Everything that turns to its heading points along +x,
// except the player's ship, which faces up the screen.
#include <cmath>

#include "Art.h"

namespace {

// The player's ship, facing up, centred at the origin, about 40 units long; `bank` 0..1 rolls it.
void drawShip(cairo_t* cr, double bank) {
  // A full bank is 1.1 radians, about 63 degrees, so the wings narrow to cos(1.1) = 0.45 of their
  // width. Staying short of a quarter turn keeps the scale above zero, which cairo needs to invert
  // the matrix.
  double roll = bank * 1.1;
  double squeeze = std::cos(roll);
  cairo_save(cr);
  cairo_scale(cr, squeeze, 1);
  // Wings: rolling right lowers the right wing into shade and lifts the left one into the light.
  cairo_move_to(cr, -4, -2), cairo_line_to(cr, -20, 10), cairo_line_to(cr, -19, 15),
      cairo_line_to(cr, -4, 10);
  cairo_close_path(cr);
  toon(cr, lighter(0xFF40A0FF, 0.35 * bank), 1.6);
  cairo_move_to(cr, 4, -2), cairo_line_to(cr, 20, 10), cairo_line_to(cr, 19, 15), cairo_line_to(cr, 4, 10);
  cairo_close_path(cr);
  toon(cr, darker(0xFF40A0FF, 0.45 * bank), 1.6);
  // Ends the squeeze before the body is drawn: the body only slides sideways, by up to sin(1.1) *
  // 3 = 2.7 units, and keeps its width.
  cairo_restore(cr);
  // body, shifted as it rolls so its side shows
  double shift = std::sin(roll) * 3;
  cairo_save(cr);
  cairo_translate(cr, shift, 0);
  cairo_move_to(cr, 0, -21);
  cairo_curve_to(cr, 7, -12, 8, 8, 6, 16);
  cairo_line_to(cr, -6, 16);
  cairo_curve_to(cr, -8, 8, -7, -12, 0, -21);
  cairo_close_path(cr);
  toon(cr, 0xFFF0F4FF, 1.6);
  // The canopy moves half a shift further than the body, which makes it look raised above the hull
  // as the ship rolls.
  ellipse(cr, shift * 0.5, -6, 3.5 * (0.8 + 0.2 * squeeze), 6);
  toon(cr, 0xFF50E0FF, 1.2);
  shine(cr, shift * 0.5 - 1, -8, 1.2, 2);
  cairo_move_to(cr, -3, -17), cairo_line_to(cr, 0, -21), cairo_line_to(cr, 3, -17);
  setColour(cr, 0xFFFF4040);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  roundedRect(cr, -5, 14, 10, 4, 1.5);
  flat(cr, 0xFF606878, 1);
  cairo_restore(cr);
}

void ship(cairo_t* cr, const Cell& c) {
  cairo_translate(cr, c.w / 2, c.h / 2);
  // The wings reach 20 units to each side, so a 48-unit cell leaves 4 units of margin.
  cairo_scale(cr, c.w / 48, c.h / 48);
  drawShip(cr, c.phase());
}

// Facing down at the first frame, right in the middle, up at the last: the heading sweeps a half turn.
void shipTurn(cairo_t* cr, const Cell& c) {
  double heading = -kPi / 2 + kPi * c.phase();
  cairo_translate(cr, c.w / 2, c.h / 2);
  // drawShip faces up, so the angle is counted from there: phase 0 gives half a turn (down), 0.5 a
  // quarter turn clockwise (right) and 1 no turn (up).
  cairo_rotate(cr, kPi / 2 - heading);
  // 52 units here, not 48 as in ship(): a wing corner at (19, 15) is 24.2 from the centre, which
  // would pass the 24-unit half cell at some angles but fits in 26.
  cairo_scale(cr, c.w / 52, c.h / 52);
  drawShip(cr, 0);
}

void bolt(cairo_t* cr, const Cell& c) {
  uint32_t col = c.p.colour("colour", 0xFF40D0FF);
  glow(cr, c.w / 2, c.h / 2, c.h / 2, withAlpha(col, 0.8), 1.5);
  // The white core sits a twentieth of the width ahead of the centre, so the bolt looks heavier at
  // its front.
  ellipse(cr, c.w / 2 + c.w * 0.05, c.h / 2, c.w * 0.38, c.h * 0.22);
  setColour(cr, 0xFFFFFFFF);
  cairo_fill(cr);
}

void orb(cairo_t* cr, const Cell& c) {
  uint32_t col = c.p.colour("colour", 0xFF60FF40);
  glow(cr, c.w / 2, c.h / 2, c.w / 2, col, 1.2);
  glow(cr, c.w / 2, c.h / 2, c.w * 0.25, 0xFFFFFFFF, 1);
}

void ray(cairo_t* cr, const Cell& c) {
  uint32_t col = c.p.colour("colour", 0xFF60C0FF);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, c.w, 0);
  // Clear at the tail, nearly solid at four fifths of the length and white at the tip, so the ray
  // reads as moving along +x.
  addStop(g, 0, col, 0);
  addStop(g, 0.8, col, 0.9);
  cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 1);
  ellipse(cr, c.w / 2, c.h / 2, c.w / 2, c.h * 0.35);
  fillWith(cr, g);
}

void zigzag(cairo_t* cr, const Cell& c) {
  // A wide translucent stroke first, then a narrow bright one on top. cairo_stroke clears the
  // path, so each pass has to build it again.
  for (int pass = 0; pass < 2; ++pass) {
    cairo_move_to(cr, 1, c.h / 2);
    // Five equal steps from x = 1 to w - 1, odd points at the top and even ones at the bottom. In
    // a cell 52 wide the points stand 10 apart, at 1, 11, 21 and so on to 51.
    for (int k = 1; k <= 5; ++k) cairo_line_to(cr, k * (c.w - 2) / 5 + 1, k % 2 ? 2 : c.h - 2);
    setColour(cr, pass == 0 ? 0xA0FF8020 : 0xFFFFF080);
    cairo_set_line_width(cr, pass == 0 ? 5 : 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_stroke(cr);
  }
}

void fork(cairo_t* cr, const Cell& c) {
  int prongs = static_cast<int>(c.p.num("prongs", 3));
  roundedRect(cr, 1, c.h / 2 - 1.5, c.w * 0.55, 3, 1.5);
  flat(cr, 0xFFE0E6F0, 0.8);
  for (int k = 0; k < prongs; ++k) {
    // Spreads the tips evenly between 1.5 from the top and 1.5 from the bottom: three prongs in a
    // cell 15 high end at y = 1.5, 7.5 and 13.5.
    double y = 1.5 + k * (c.h - 3) / (prongs - 1);
    cairo_move_to(cr, c.w * 0.55, c.h / 2);
    cairo_line_to(cr, c.w * 0.7, y);
    cairo_line_to(cr, c.w - 1, y);
  }
  setColour(cr, 0xFFE0E6F0);
  cairo_set_line_width(cr, 1.4);
  cairo_stroke(cr);
}

void missile(cairo_t* cr, const Cell& c) {
  // Swings between 0.4 and 1, one whole sine wave for each unit of cycle(), so the flame has the
  // same size at 0 and at 1.
  double flick = 0.7 + 0.3 * std::sin(c.cycle() * 2 * kPi);
  // The flame is centred on the body's rear end and drawn first, so the body covers its front
  // half.
  glow(cr, 6, c.h / 2, 6 * flick, 0xFFFFC040, 1.2);
  roundedRect(cr, 6, c.h / 2 - 3.5, c.w - 12, 7, 3.5);
  toon(cr, 0xFFE8E8F0, 1.2);
  // The nose starts one pixel inside the body, which ends at w - 6, so no gap shows at the joint.
  cairo_move_to(cr, c.w - 7, c.h / 2 - 3.5), cairo_line_to(cr, c.w - 1, c.h / 2),
      cairo_line_to(cr, c.w - 7, c.h / 2 + 3.5);
  cairo_close_path(cr);
  toon(cr, 0xFFFF4040, 1.2);
  cairo_move_to(cr, 8, 1), cairo_line_to(cr, 13, c.h / 2 - 2), cairo_line_to(cr, 13, c.h / 2 + 2),
      cairo_line_to(cr, 8, c.h - 1);
  cairo_close_path(cr);
  toon(cr, 0xFFFF4040, 1);
}

void pan(cairo_t* cr, const Cell& c) {
  // Runs from 1 through 0 to -1 as the phase goes from 0 to 1: half a turn, with the sign telling
  // which face is seen.
  double tilt = std::cos(c.phase() * kPi);
  cairo_translate(cr, c.w * 0.38, c.h / 2);
  // The floor of 0.2 keeps a rim visible when the pan is edge on; at phase 0.5 the tilt is 0 and
  // the height would vanish.
  ellipse(cr, 0, 0, c.h * 0.45, c.h * 0.45 * std::max(0.2, std::fabs(tilt)));
  toon(cr, tilt > 0 ? 0xFF3A4048 : 0xFF8090A0, 1.5);
  // The handle ignores the tilt because the pan turns about the handle's own axis.
  roundedRect(cr, c.h * 0.45, -2.5, c.w * 0.5, 5, 2.5);
  toon(cr, 0xFF8A5430, 1.2);
}

void saucer(cairo_t* cr, const Cell& c) {
  double x = c.w / 2, y = c.h / 2 + 3;
  // The dome goes before the hull, which then hides its lower part.
  ellipse(cr, x, y - 5, c.w * 0.2, c.h * 0.3);
  toon(cr, 0xFF90F0FF, 1.5);
  ellipse(cr, x, y, c.w * 0.47, c.h * 0.22);
  toon(cr, 0xFFB0B8C8, 1.5);
  for (int k = 0; k < 5; ++k) {
    double a = c.cycle() * 2 * kPi + k * 2 * kPi / 5;
    // A light with a negative sine is on the far side of the rim, behind the hull, so it is left
    // out.
    if (std::sin(a) < 0) continue;
    double lx = x + std::cos(a) * c.w * 0.38;
    cairo_arc(cr, lx, y + 1, 2, 0, 2 * kPi);
    setColour(cr, k % 2 ? 0xFFFFE040 : 0xFFFF4080);
    cairo_fill(cr);
  }
}

void eggShip(cairo_t* cr, const Cell& c) {
  double y = c.h / 2;
  roundedRect(cr, 2, y - 6, 22, 12, 4);  // the egg tube at the rear
  toon(cr, 0xFF808890, 1.5);
  ellipse(cr, c.w * 0.56, y, c.w * 0.38, c.h * 0.36);
  toon(cr, 0xFFF4EEDC, 2);
  ellipse(cr, c.w * 0.72, y - 4, 9, 7);
  toon(cr, 0xFF60D0FF, 1.5);
  // Mirrors one fin about the centre line; side is -1 above it and 1 below.
  for (double side : {-1.0, 1.0}) {
    cairo_move_to(cr, c.w * 0.4, y + side * c.h * 0.3);
    cairo_line_to(cr, c.w * 0.22, y + side * c.h * 0.48);
    cairo_line_to(cr, c.w * 0.55, y + side * c.h * 0.34);
    cairo_close_path(cr);
    toon(cr, 0xFFE05050, 1.5);
  }
}

// An egg-laying drone shaped like a bugle, facing right: bell mouth at (112, 79), beep light at (64, 6).
void bugle(cairo_t* cr, const Cell&) {
  // All positions in this drawing are fixed pixels and the cell is not consulted, so a cell of
  // another size does not scale it.
  cairo_move_to(cr, 64, 14), cairo_line_to(cr, 64, 40);
  setColour(cr, kInk);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  cairo_arc(cr, 64, 8, 5, 0, 2 * kPi);
  toon(cr, 0xFFFF4040, 1.5);
  ellipse(cr, 50, 76, 30, 24);
  toon(cr, 0xFF8060D0, 2.5);
  cairo_move_to(cr, 70, 68);
  cairo_curve_to(cr, 90, 68, 100, 60, 112, 54);
  cairo_line_to(cr, 112, 104);
  cairo_curve_to(cr, 100, 98, 90, 90, 70, 90);
  cairo_close_path(cr);
  toon(cr, 0xFFFFC840, 2.5);
  // The horn ends at y = 54 and 104, so its mouth is centred on 79 and reaches 25 each way. These
  // numbers have to change together.
  ellipse(cr, 112, 79, 6, 25);
  toon(cr, 0xFF7A5010, 2);
  for (double ex : {40.0, 56.0}) {
    cairo_arc(cr, ex, 70, 6, 0, 2 * kPi);
    flat(cr, 0xFFFFFFFF, 1.5);
    // The pupils sit 2 right of the eyes' centres, so the drone looks where it is heading.
    cairo_arc(cr, ex + 2, 71, 3, 0, 2 * kPi);
    flat(cr, kInk, 0);
  }
}

void rocket(cairo_t* cr, const Cell& c) {
  double y = c.h / 2;
  roundedRect(cr, 8, y - 5, c.w - 18, 10, 5);
  toon(cr, 0xFFD0D4E0, 1.5);
  cairo_move_to(cr, c.w - 11, y - 5), cairo_line_to(cr, c.w - 1, y), cairo_line_to(cr, c.w - 11, y + 5);
  cairo_close_path(cr);
  toon(cr, 0xFFFF5030, 1.5);
  cairo_move_to(cr, 8, 1), cairo_line_to(cr, 18, y - 3), cairo_line_to(cr, 18, y + 3),
      cairo_line_to(cr, 8, c.h - 1);
  cairo_close_path(cr);
  toon(cr, 0xFFFF5030, 1.2);
  glow(cr, 5, y, 5, 0xFFFFC040, 1.2);
}

void ufo(cairo_t* cr, const Cell& c) {
  double x = c.w / 2, y = c.h / 2 + 2;
  for (double side : {-1.0, 1.0}) {  // the side pods, where the gun arms hang
    ellipse(cr, x + side * 58, y + 16, 22, 14);
    toon(cr, 0xFF70C060, 2);
  }
  ellipse(cr, x, y - 14, 34, 28);
  toon(cr, 0xFF90F0FF, 2);
  shine(cr, x - 10, y - 26, 8, 5);
  ellipse(cr, x, y, 90, 22);
  toon(cr, 0xFFB8C0D0, 2.5);
  for (int k = 0; k < 9; ++k) {
    double a = c.cycle() * 2 * kPi / 3 + k * 2 * kPi / 9;
    // The limit is a little below zero, so a light stays visible until it is about 11.5 degrees
    // behind the side of the hull.
    if (std::sin(a) < -0.2) continue;
    cairo_arc(cr, x + std::cos(a) * 74, y + 4 + std::sin(a) * 6, 3.5, 0, 2 * kPi);
    // Steps of 40 degrees spread the nine hues evenly round the colour wheel, from 0 to 320.
    setColour(cr, hsv(k * 40, 0.7, 1));
    cairo_fill(cr);
  }
}

// Guns of the UFO's arms: base behind the pivot (32 px from the left), barrel out along +x.
void laserGun(cairo_t* cr, const Cell& c) {
  std::string kind = c.p.str("kind", "laser");
  // The pivot, where the skin's origin lands: the centre less origin_adjust.
  double y = c.h / 2, base = c.w / 2 - std::stod(split(c.p.str("adj", "0,0"), ',')[0]);
  // In a cell 104 wide with adj "20,0" the pivot is at 52 - 20 = 32, and this disc covers x = 5 to
  // 31, just behind it.
  cairo_arc(cr, base - 14, y, 13, 0, 2 * kPi);
  toon(cr, 0xFF70C060, 2);
  // The muzzle is counted from the pivot, so the barrel's length does not depend on adj. With the
  // pivot at 32 and the default of 40, the tip is at 72.
  double muzzle = base + c.p.num("muzzle", 40);
  // A kind not named here or in the colours below gets the laser's look: a thin grey barrel with a
  // pale blue tip.
  double width = kind == "fan" ? 12 : kind == "egg" ? 14 : 8;
  roundedRect(cr, base - 4, y - width / 2, muzzle - base + 2, width, 3);
  toon(cr, kind == "bolt" ? 0xFFC060FF : kind == "egg" ? 0xFFF0E0C0 : 0xFFB0B8C8, 1.5);
  cairo_arc(cr, muzzle - 1, y, width / 2 + 1, 0, 2 * kPi);
  toon(cr, kind == "bolt" ? 0xFFFF80FF : kind == "fan" ? 0xFFFF6060 : 0xFF60E0FF, 1.2);
}

void sphereship(cairo_t* cr, const Cell& c) {
  double x = c.w / 2, y = c.h / 2, r = c.w * 0.45;
  cairo_arc(cr, x, y, r, 0, 2 * kPi);
  toon(cr, 0xFF9098B0, 3);
  cairo_save(cr);
  cairo_arc(cr, x, y, r - 2, 0, 2 * kPi);
  // The clip holds the bands and lamps inside the outline. cairo can only narrow a clip, so the
  // save and restore around it are what lift it again.
  cairo_clip(cr);
  for (double k : {-0.5, 0.0, 0.5}) {
    // Each band has the sphere's full radius, even away from the middle where the sphere is
    // narrower; the clip trims the ends.
    ellipse(cr, x, y + k * r, r, r * 0.12);
    setColour(cr, 0xFF505870);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  }
  for (int k = 0; k < 6; ++k) {
    double a = k * kPi / 3;
    cairo_arc(cr, x + std::cos(a) * r * 0.6, y + std::sin(a) * r * 0.35, 8, 0, 2 * kPi);
    toon(cr, 0xFF50FF70, 1.5);
  }
  cairo_restore(cr);
  shine(cr, x - r * 0.35, y - r * 0.4, r * 0.25, r * 0.12, 0.6);
}

// The final boss's shell hangs from the top: its lower edge follows the rim the rayguns ride,
// 150 - 110 cos(x pi / 1000) above the skin's origin, a little lower so the guns sit on it.
void zelmSurface(cairo_t* cr, const Cell& c) {
  double cx = c.w / 2, cy = c.h / 2;
  // At the centre this is 150 - 110 - 24 = 16 above the middle of the cell, and 500 pixels to
  // either side it is 126 above, so the shell hangs lowest in the middle.
  auto edge = [&](double x) { return cy - (150 - 110 * std::cos((x - cx) * kPi / 1000) - 24); };
  cairo_move_to(cr, 0, 0);
  cairo_line_to(cr, c.w, 0);
  // Goes from right to left because the outline has just reached the top right corner; the other
  // way round it would cross itself.
  for (int i = 64; i >= 0; --i) {
    double x = c.w * i / 64;
    cairo_line_to(cr, x, edge(x));
  }
  cairo_close_path(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, cy + 30);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.75, 0.7, 0.6);
  cairo_pattern_add_color_stop_rgb(g, 1, 1, 0.97, 0.88);
  fillWith(cr, g, true);
  setColour(cr, kInk);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  // A rail of purple plating along the edge and lights on it.
  for (int i = 0; i <= 64; ++i) {
    double x = c.w * i / 64;
    // The path is empty after the stroke, so the first cairo_line_to acts as a move. The line is
    // 10 wide and 14 above the edge, which leaves the ink outline uncovered.
    cairo_line_to(cr, x, edge(x) - 14);
  }
  setColour(cr, 0xFF8040C0);
  cairo_set_line_width(cr, 10);
  cairo_stroke(cr);
  for (int i = 1; i < 16; ++i) {
    double x = c.w * i / 16;
    cairo_arc(cr, x, edge(x) - 14, 4, 0, 2 * kPi);
    setColour(cr, i % 2 ? 0xFFFF60FF : 0xFFFFE060);
    cairo_fill(cr);
  }
  Rng rng("zelm-shell");
  for (int k = 0; k < 30; ++k) {
    // x is drawn first because it sets the limit for y. Ending 40 above the edge keeps the spots,
    // at most 8 in half height, off the rail.
    double x = rng.range(20, c.w - 20), y = rng.range(10, edge(x) - 40);
    ellipse(cr, x, y, rng.range(6, 16), rng.range(3, 8));
    setColour(cr, 0x30604020);
    cairo_fill(cr);
  }
}

void zelmRaygun(cairo_t* cr, const Cell& c) {
  double y = c.h / 2;
  // Lengths along x are fixed: housing 4 to 64, barrel 60 to 130 and tip up to 142. The cell must
  // be wider than that, and the overlap of 4 hides the joint.
  roundedRect(cr, 4, y - 16, 60, 32, 10);
  toon(cr, 0xFF8040C0, 2.5);
  roundedRect(cr, 60, y - 9, 70, 18, 6);
  toon(cr, 0xFFC0C8D8, 2);
  for (double x : {80.0, 100.0}) {
    roundedRect(cr, x, y - 12, 6, 24, 3);
    flat(cr, 0xFFFF60FF, 1.5);
  }
  cairo_arc(cr, 132, y, 10, 0, 2 * kPi);
  toon(cr, 0xFFFFE060, 2);
}

void zelmCore(cairo_t* cr, const Cell& c) {
  cairo_arc(cr, c.w / 2, c.h / 2, c.w * 0.44, 0, 2 * kPi);
  toon(cr, 0xFFFFC020, 3);
  shine(cr, c.w * 0.36, c.h * 0.32, c.w * 0.12, c.h * 0.07);
  // A face: the core is the villain.
  for (double ex : {0.38, 0.62}) {
    ellipse(cr, c.w * ex, c.h * 0.48, 8, 11);
    flat(cr, kInk, 0);
  }
  cairo_move_to(cr, c.w * 0.38, c.h * 0.68);
  // Both control points are higher on the screen than the ends, so the mouth bends down at its
  // corners in a scowl.
  cairo_curve_to(cr, c.w * 0.45, c.h * 0.62, c.w * 0.55, c.h * 0.62, c.w * 0.62, c.h * 0.68);
  setColour(cr, kInk);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
}

// The egg white over the core: a translucent ring, clear in the middle where the yolk shows.
void zelmWhite(cairo_t* cr, const Cell& c) {
  double x = c.w / 2, y = c.h / 2;
  // The loop below starts with cairo_line_to, which would join on to any point left over from an
  // earlier path.
  cairo_new_path(cr);
  // A soft wavy outline: the radius swells and shrinks a few times round the edge.
  for (int i = 0; i <= 96; ++i) {
    // Whole-number waves, 5 and 9, bring the radius back to its start after a full turn, so the
    // outline closes without a step. At most it is 0.44 + 0.025 + 0.012 = 0.477 of the width,
    // inside the cell.
    double a = 2 * kPi * i / 96, r = c.w * (0.44 + 0.025 * std::sin(5 * a) + 0.012 * std::sin(9 * a + 1));
    cairo_line_to(cr, x + r * std::cos(a), y + r * std::sin(a));
  }
  cairo_close_path(cr);
  // Runs against the direction of the outline, so under cairo's default winding rule the two
  // cancel in the middle and the fill leaves a hole there.
  cairo_arc_negative(cr, x, y, c.w * 0.22, 2 * kPi, 0);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  setColour(cr, 0xFFFFFFF8, 0.7);
  cairo_fill_preserve(cr);
  setColour(cr, 0xFFFFFFFF);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  shine(cr, x - c.w * 0.28, y - c.w * 0.2, c.w * 0.06, c.w * 0.03);
}

// The Zelm-Star being built: a station sphere (base), a loose panel, and the stages that complete it.
void zelmStar(cairo_t* cr, const Cell& c) {
  std::string part = c.p.str("part");
  double x = c.w / 2, y = c.h / 2, r = c.w * 0.42;
  // "piece" and "base" draw their picture and return; any other part is drawn as a stage of the
  // building.
  if (part == "piece") {
    roundedRect(cr, 6, 6, c.w - 12, c.h - 12, 6);
    toon(cr, 0xFFE8E8F0, 2);
    cairo_rectangle(cr, 16, 16, c.w - 32, c.h - 32);
    setColour(cr, 0xFF9090A0);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    return;
  }
  if (part == "base") {
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    setColour(cr, 0xFFC080FF);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    for (int k = -2; k <= 2; ++k) {
      // The half width of a circle at that height: for k = 2 the offset is 0.7 r and the half
      // width sqrt(1 - 0.49) = 0.71 r, so the grid lines end on the outline.
      ellipse(cr, x, y + k * r * 0.35, std::sqrt(1 - std::pow(k * 0.35, 2)) * r, r * 0.08);
      cairo_move_to(cr, x + k * r * 0.35, y - std::sqrt(1 - std::pow(k * 0.35, 2)) * r);
      cairo_line_to(cr, x + k * r * 0.35, y + std::sqrt(1 - std::pow(k * 0.35, 2)) * r);
    }
    setColour(cr, 0xFFB070F0, 0.8);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // Angles grow clockwise on the screen, so this arc passes through the bottom, and closing it
    // with a straight line gives a bowl. Its lowest point, 0.2 r + 0.8 r, meets the station's
    // outline.
    cairo_arc(cr, x, y + r * 0.2, r * 0.8, 0.1 * kPi, 0.9 * kPi);
    cairo_close_path(cr);
    toon(cr, 0xFF9050D0, 2.5);
    return;
  }
  int stage = static_cast<int>(c.p.num("stage"));
  // Stage 0 starts the plating at y - 0.1 r, and stage 3 at y - r, the top of the sphere, so it is
  // then covered whole.
  double top = y + r * 0.2 - r * 0.3 * (stage + 1);  // the plating climbs with each stage
  cairo_save(cr);
  // The rectangle is a full cell high from top, so only its upper edge cuts the sphere.
  cairo_rectangle(cr, 0, top, c.w, c.h);
  cairo_clip(cr);
  cairo_arc(cr, x, y, r, 0, 2 * kPi);
  toon(cr, 0xFF9050D0, 2.5);
  cairo_restore(cr);
  // One lamp more than the stage number: stage 0 has one, stage 3 has four.
  for (int k = 0; k <= stage; ++k) {
    cairo_arc(cr, x - r * 0.4 + k * r * 0.27, y + r * 0.45, 5, 0, 2 * kPi);
    setColour(cr, 0xFFFFE060);
    cairo_fill(cr);
  }
  if (stage >= 3) {
    cairo_arc(cr, x + r * 0.3, y - r * 0.3, r * 0.22, 0, 2 * kPi);  // the dish
    toon(cr, 0xFFE0E0F0, 2);
    glow(cr, x, y, r * 1.1, 0x50FF60FF, 2);
  }
}

void burger(cairo_t* cr, const Cell& c) {
  bool lit = c.p.num("lit", 0) != 0;
  double x = c.w / 2;
  for (double side : {-1.0, 1.0}) {
    roundedRect(cr, x + side * 46 - 8, 50, 16, 10, 4);
    toon(cr, 0xFFB0B8C8, 1.5);
    glow(cr, x + side * 46, 66, lit ? 10 : 7, 0xFFFFC040, 1.2);
  }
  // The layers go from the bottom up, each drawn over the one before, so their order decides what
  // hides what.
  ellipse(cr, x, 64, 48, 12);
  toon(cr, 0xFFE0A050, 2);  // lower bun
  ellipse(cr, x, 56, 52, 9);
  toon(cr, 0xFF70402A, 2);  // patty
  cairo_move_to(cr, x - 54, 50);
  // Thirteen points 9 apart span x - 54 to x + 54, alternating between y = 48 and 56 for the
  // ruffled edge.
  for (int k = 0; k <= 12; ++k) cairo_line_to(cr, x - 54 + k * 9, k % 2 ? 56 : 48);
  setColour(cr, 0xFF60D040);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  cairo_move_to(cr, x - 50, 46);
  cairo_curve_to(cr, x - 50, 10, x + 50, 10, x + 50, 46);
  cairo_close_path(cr);
  toon(cr, 0xFFF0B050, 2);  // top bun
  Rng rng("seeds");
  for (int k = 0; k < 9; ++k) {
    ellipse(cr, x + rng.range(-36, 36), rng.range(24, 40), 2.5, 1.3);
    setColour(cr, 0xFFFFF4D0);
    cairo_fill(cr);
  }
  // The bun's curve peaks at 46 - 0.75 * 36 = 19, so this upper half circle based at y = 20 rests
  // on its crown.
  cairo_arc(cr, x, 20, 8, kPi, 2 * kPi);
  toon(cr, lit ? 0xFFA0FFFF : 0xFF60C0E0, 1.5);  // the cockpit
}

void starliner(cairo_t* cr, const Cell& c) {
  double y = c.h / 2;
  cairo_move_to(cr, 14, y - 16);
  cairo_line_to(cr, c.w - 50, y - 22);
  cairo_curve_to(cr, c.w - 10, y - 20, c.w - 4, y + 6, c.w - 30, y + 18);
  cairo_line_to(cr, 14, y + 22);
  cairo_close_path(cr);
  toon(cr, 0xFFF0F0F8, 2.5);
  cairo_rectangle(cr, 20, y + 2, c.w - 60, 6);
  setColour(cr, 0xFF3060C0);
  cairo_fill(cr);
  for (int k = 0; k < 14; ++k) {
    // The windows have a fixed pitch of 13 and the last ends at x = 206 whatever the cell's width,
    // while the hull and the stripe stretch with it.
    roundedRect(cr, 30 + k * 13, y - 10, 7, 6, 2);
    setColour(cr, 0xFFFFE070);
    cairo_fill(cr);
  }
  cairo_move_to(cr, 40, y - 18), cairo_line_to(cr, 60, y - 40), cairo_line_to(cr, 90, y - 40),
      cairo_line_to(cr, 80, y - 19);
  cairo_close_path(cr);
  toon(cr, 0xFFE04040, 2);
  for (double dy : {-10.0, 10.0}) glow(cr, 10, y + dy, 10, 0xFFFFB040, 1.2);
}

// The flag exists for its initializer, which hands over the table during static initialization.
// The functions have internal linkage, so a new drawing needs an entry here to be found by name;
// drawShip has none because ship and shipTurn call it directly.
const bool registered = registerArt({
    {"ship", ship},
    {"shipTurn", shipTurn},
    {"bolt", bolt},
    {"orb", orb},
    {"ray", ray},
    {"zigzag", zigzag},
    {"fork", fork},
    {"missile", missile},
    {"pan", pan},
    {"saucer", saucer},
    {"eggShip", eggShip},
    {"bugle", bugle},
    {"rocket", rocket},
    {"ufo", ufo},
    {"laserGun", laserGun},
    {"sphereship", sphereship},
    {"zelmSurface", zelmSurface},
    {"zelmRaygun", zelmRaygun},
    {"zelmCore", zelmCore},
    {"zelmWhite", zelmWhite},
    {"zelmStar", zelmStar},
    {"burger", burger},
    {"starliner", starliner},
});

}  // namespace
