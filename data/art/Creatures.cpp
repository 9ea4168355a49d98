// The vorplets, their eggs and their bosses. Each creature's parts are drawn in one shared frame
// (origin at the creature's centre, y down), so that bodies, eyelids, wings and garments line up.
#include <cmath>

#include "Art.h"

namespace {

// ---- the vorplet: 48 x 48, its round body 8 below the centre ----
constexpr double kEyeY = 4, kEyeDx = 6, kEyeR = 4.6;

// Filled by vorpletLook and read by vorpletBodyAt, so a new pattern needs a case in both. Pattern
// 3 changes the crest colour there as well as the marking.
struct Look {
  uint32_t body, belly;
  int pattern;  // 0 plain, 1 spots, 2 stripes, 3 golden
};

// Indexes 0 to 23 combine eight hues with three patterns: index / 3 picks the hue and index % 3
// the pattern, so 4 gives hue 35 with spots. The golden 24 must return first, since 24 / 3 = 8
// lies past the end of hues. The index has to stay within 0 to 24.
Look vorpletLook(int index) {
  static const double hues[8] = {10, 35, 55, 110, 175, 210, 270, 320};
  if (index == 24) return {0xFFFFD040, 0xFFFFF0A0, 3};
  uint32_t body = hsv(hues[index / 3], 0.65, 0.95);
  return {body, lighter(body, 0.6), index % 3};
}

// Draws around the current origin at a fixed pixel size, so callers move the origin first; vorplet
// and balloonVorplet share it. Later parts cover earlier ones, which makes the order of drawing
// part of the shape.
void vorpletBodyAt(cairo_t* cr, const Look& look) {
  // Crest, then body, belly, beak and eyes.
  for (int k = -1; k <= 1; ++k) {
    // The middle feather stands at y -10 and the outer two at -8. They come before the body, whose
    // top edge is at 8 - 15 = -7, so that it hides their lower ends.
    ellipse(cr, k * 4, -10 + std::abs(k) * 2, 2.6, 5);
    toon(cr, look.pattern == 3 ? 0xFFFF6020 : darker(look.body, 0.25), 1.2);
  }
  cairo_arc(cr, 0, 8, 15, 0, 2 * kPi);
  toon(cr, look.body, 1.8);
  ellipse(cr, 0, 13, 9, 8);
  setColour(cr, look.belly);
  cairo_fill(cr);
  // The clip circle is 1 smaller than the body, which keeps the markings off the outline. The clip
  // stays in force until the matching restore, which therefore comes before the beak and eyes.
  cairo_save(cr);
  cairo_arc(cr, 0, 8, 14, 0, 2 * kPi);
  cairo_clip(cr);
  if (look.pattern == 1) {
    // Only the first entry names std::pair: the list's element type is deduced from it, and the
    // other entries convert to it.
    for (auto [x, y] : {std::pair{-10.0, 4.0}, {9.0, 2.0}, {-7.0, 16.0}, {10.0, 14.0}}) {
      cairo_arc(cr, x, y, 2.2, 0, 2 * kPi);
      setColour(cr, darker(look.body, 0.3));
      cairo_fill(cr);
    }
  } else if (look.pattern == 2) {
    for (double y : {-2.0, 5.0, 19.0}) {
      // The bars run from -16 to 16, wider than the clip circle of radius 14, so the clip gives
      // them their curved ends.
      cairo_rectangle(cr, -16, y, 32, 2.5);
      setColour(cr, darker(look.body, 0.3));
      cairo_fill(cr);
    }
  } else if (look.pattern == 3) {
    star(cr, 0, 15, 5, 5, 2.2, 0);
    flat(cr, 0xFFFFFFFF, 0);
  }
  cairo_restore(cr);
  cairo_move_to(cr, -3, 9), cairo_line_to(cr, 3, 9), cairo_line_to(cr, 0, 14);
  cairo_close_path(cr);
  flat(cr, 0xFFFFA020, 1);
  for (double side : {-1.0, 1.0}) {
    cairo_arc(cr, side * kEyeDx, kEyeY, kEyeR, 0, 2 * kPi);
    flat(cr, 0xFFFFFFFF, 1.2);
    // The offsets of pupil and glint are not multiplied by side, so both eyes look the same way:
    // the pupils sit at x -5.2 and 6.8 rather than mirrored.
    cairo_arc(cr, side * kEyeDx + 0.8, kEyeY + 0.8, 2, 0, 2 * kPi);
    flat(cr, kInk, 0);
    cairo_arc(cr, side * kEyeDx + 0.2, kEyeY - 0.4, 0.8, 0, 2 * kPi);
    flat(cr, 0xFFFFFFFF, 0);
  }
}

// The index selects one of the looks here, not a step of an animation.
void vorplet(cairo_t* cr, const Cell& c) {
  cairo_translate(cr, c.w / 2, c.h / 2);
  vorpletBodyAt(cr, vorpletLook(c.index));
}

// Closed eyelids, in a neutral tone that sits on every body colour.
void vorpletLids(cairo_t* cr, const Cell& c) {
  cairo_translate(cr, c.w / 2, c.h / 2);
  // The lids use the same eye constants as vorpletBodyAt and a radius 0.4 larger, so they cover
  // the whites when laid over the body. Moving the eyes through the constants moves the lids too.
  for (double side : {-1.0, 1.0}) {
    cairo_arc(cr, side * kEyeDx, kEyeY, kEyeR + 0.4, 0, 2 * kPi);
    flat(cr, 0xFFE8C8D8, 1.2);
    cairo_move_to(cr, side * kEyeDx - 3.5, kEyeY + 0.5);
    cairo_curve_to(cr, side * kEyeDx - 1.5, kEyeY + 2.5, side * kEyeDx + 1.5, kEyeY + 2.5,
                   side * kEyeDx + 3.5, kEyeY + 0.5);
    setColour(cr, kInk);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
  }
}

// The wing is drawn for the right side and mirrored. Cairo applies the last transform to the
// points first, so the shape is rotated, then flipped by side, then moved to its root at (12, 6)
// or (-12, 6). That is why one angle raises or lowers both wings alike.
void wing(cairo_t* cr, double side, double angle, uint32_t colour) {
  cairo_save(cr);
  cairo_translate(cr, side * 12, 6);
  cairo_scale(cr, side, 1);
  cairo_rotate(cr, angle);
  cairo_move_to(cr, 0, 0);
  cairo_curve_to(cr, 6, -8, 12, -8, 12, -4);
  cairo_curve_to(cr, 11, 0, 10, 2, 0, 6);
  cairo_close_path(cr);
  toon(cr, colour, 1.4);
  cairo_restore(cr);
}

// Wing frames from raised to lowered; the game runs them forth and back.
void vorpletWings(cairo_t* cr, const Cell& c) {
  cairo_translate(cr, c.w / 2, c.h / 2);
  // The angle goes from -0.7 at phase 0 to 0.5 at phase 1. With y pointing down, a negative angle
  // lifts the wing tip.
  double angle = -0.7 + 1.2 * c.phase();
  for (double side : {-1.0, 1.0}) wing(cr, side, angle, 0xFFFFF6EC);
}

// The balloon vorplet: the creature 30 below the centre, 5 - n balloons above it.
void balloonVorplet(cairo_t* cr, const Cell& c) {
  // Index 0 has all five balloons and index 5 none. A negative index would ask for more balloons
  // than there are colours.
  int balloons = 5 - c.index;
  double x = c.w / 2, y = c.h / 2 + 30;
  static const uint32_t colours[5] = {0xFFFF4060, 0xFF40C0FF, 0xFFFFD040, 0xFF60E060, 0xFFC060FF};
  for (int k = 0; k < balloons; ++k) {
    // The row is centred on x: five balloons stand at -26 to 26 in steps of 13, two at -6.5 and
    // 6.5, which is why the division is by 2.0. The height by counts from the top of the cell, and
    // outer balloons hang lower: with five, the middle one is at 18 and the end ones at 28.
    double bx = x + (k - (balloons - 1) / 2.0) * 13, by = 18 + std::abs(k - (balloons - 1) / 2.0) * 5;
    // The string is drawn before its own balloon, and all strings meet at one point above the
    // creature.
    cairo_move_to(cr, bx, by + 11), cairo_line_to(cr, x, y - 10);
    setColour(cr, 0xFFE0E0E0);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    ellipse(cr, bx, by, 8, 10.5);
    toon(cr, colours[k], 1.4);
    shine(cr, bx - 2.5, by - 4, 2, 3, 0.7);
  }
  // The origin moves only now, because the balloons above use cell coordinates. The round body
  // lies 8 below the creature's origin, so the -8 puts its centre exactly at y.
  cairo_translate(cr, x, y - 8);
  if (balloons == 0) cairo_rotate(cr, kPi * 0.8);  // tumbling
  vorpletBodyAt(cr, vorpletLook(4));
}

// Eggs point along +x, the direction they fly.
void egg(cairo_t* cr, const Cell& c) {
  static const uint32_t shells[4] = {0xFFFFFBF0, 0xFFF8E8C8, 0xFFC8E8FF, 0xFFD89860};
  cairo_move_to(cr, c.w - 1, c.h / 2);
  cairo_curve_to(cr, c.w - 1, 0.5, 3, 0.5, 1, c.h / 2);
  cairo_curve_to(cr, 3, c.h - 0.5, c.w - 1, c.h - 0.5, c.w - 1, c.h / 2);
  // Shell colours repeat after four, while the speckles below belong to index 3 alone.
  toon(cr, shells[c.index % 4], 1.2);
  if (c.index == 3) {
    for (auto [x, y] : {std::pair{6.0, 4.0}, {10.0, 7.0}, {7.0, 8.0}}) {
      cairo_arc(cr, x, y, 0.9, 0, 2 * kPi);
      setColour(cr, 0xFF804020);
      cairo_fill(cr);
    }
  }
}

// An egg at the bottom of the field: whole, cracking, then a spreading splat.
void eggBreak(cairo_t* cr, const Cell& c) {
  // The phase splits into three stages: whole up to 0.1, cracked up to 0.3, then the splat. The
  // first two return early, so the splat never shares a frame with the intact egg.
  double t = c.phase();
  double x = c.w / 2, y = c.h * 0.65;
  if (t < 0.3) {
    ellipse(cr, x, y - 4, 6, 8);
    toon(cr, 0xFFFFFBF0, 1.2);
    if (t > 0.1) {
      cairo_move_to(cr, x - 5, y - 4), cairo_line_to(cr, x - 2, y - 6), cairo_line_to(cr, x + 1, y - 3),
          cairo_line_to(cr, x + 5, y - 5);
      setColour(cr, kInk);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
    }
    return;
  }
  // This stretches the rest of the phase to run from 0 to 1, so the splat starts at its smallest.
  // At t = 0.65, s is 0.5: the white is then 10 by 4 in half-axes, with opacity 0.8.
  double s = (t - 0.3) / 0.7;
  ellipse(cr, x, y + 2, 6 + 8 * s, 3 + 2 * s);
  setColour(cr, 0xFFFFFFF8, 1 - 0.4 * s);
  cairo_fill(cr);
  ellipse(cr, x, y + 1, 3 + 1.5 * s, 2 + s);
  setColour(cr, 0xFFFFB020, 1 - 0.3 * s);
  cairo_fill(cr);
  for (double side : {-1.0, 1.0}) {
    // The two shell pieces slide outwards as s grows, while their upper points sink from y - 6 to
    // y - 4.
    cairo_move_to(cr, x + side * (4 + 6 * s), y - 1);
    cairo_line_to(cr, x + side * (6 + 7 * s), y - 6 + 2 * s);
    cairo_line_to(cr, x + side * (8 + 6 * s), y);
    cairo_close_path(cr);
    flat(cr, 0xFFFFFBF0, 1);
  }
}

void bigEgg(cairo_t* cr, const Cell& c) {
  // Sizes follow the cell, but the shift of 4 does not. The lower edge is at 0.94 * h + 4, so the
  // egg fits only in cells at least 67 high.
  ellipse(cr, c.w / 2, c.h / 2 + 4, c.w * 0.34, c.h * 0.44);
  toon(cr, 0xFFFFF8E8, 3);
  shine(cr, c.w * 0.4, c.h * 0.3, c.w * 0.07, c.h * 0.1);
}

// ---- the vorplet boss, in its own frame: origin at the skin's centre, y down ----
// Torso centred 36 below the origin, radius 58; head centred 2 below; feet at (+-44, 84).
void bossBody(cairo_t* cr, const Cell& c) {
  bool naked = c.p.num("naked", 0) != 0;
  bool whole = c.p.num("whole", 0) != 0;
  cairo_translate(cr, c.w / 2, c.h / 2);
  uint32_t body = naked ? 0xFFFFB8B0 : 0xFFFF9A30;
  cairo_arc(cr, 0, 36, 58, 0, 2 * kPi);
  toon(cr, body, 3);
  ellipse(cr, 0, 52, 36, 30);
  setColour(cr, naked ? 0xFFFFD8D0 : 0xFFFFE0A0);
  cairo_fill(cr);
  if (naked) {
    // The fixed seed puts the bumps in the same places each time the skin is drawn.
    Rng rng("goose");
    for (int k = 0; k < 24; ++k) {
      cairo_arc(cr, rng.range(-40, 40), rng.range(10, 80), 1.2, 0, 2 * kPi);
      setColour(cr, 0xFFE08888);
      cairo_fill(cr);
    }
  } else {
    for (int row = 0; row < 3; ++row)
      for (int k = -2; k <= 2; ++k) {
        // The expression row % 2 * 8 shifts the middle row by half the spacing of 16, as in roof
        // tiles. With y down, angles between 0 and pi lie on the lower half of the circle, so each
        // arc is a small cup.
        cairo_arc(cr, k * 16 + row % 2 * 8, 20 + row * 18, 7, 0.2 * kPi, 0.8 * kPi);
        setColour(cr, 0xFFD07020);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
      }
  }
  if (whole) {  // the reveal scene's boss: with a face of its own
    for (double side : {-1.0, 1.0}) {
      cairo_arc(cr, side * 18, -4, 12, 0, 2 * kPi);
      flat(cr, 0xFFFFFFFF, 2.5);
      // The pupils sit at 16 and the eyes at 18, so the boss squints slightly inwards.
      cairo_arc(cr, side * 16, -2, 5, 0, 2 * kPi);
      flat(cr, kInk, 0);
    }
    cairo_move_to(cr, -9, 10), cairo_line_to(cr, 9, 10), cairo_line_to(cr, 0, 24);
    cairo_close_path(cr);
    flat(cr, 0xFFFFC020, 2);
  }
}

void bossFoot(cairo_t* cr, const Cell& c) {
  cairo_translate(cr, c.w / 2, c.h / 2);
  cairo_move_to(cr, -2, -20), cairo_line_to(cr, -2, 4);
  setColour(cr, 0xFFFFA020);
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);
  // The three toes form one path that is stroked twice. The ink stroke is 7 wide and preserves the
  // path, and the orange one on top is 4 wide, which leaves an ink border of 1.5 on each side.
  for (int k = -1; k <= 1; ++k) {
    cairo_move_to(cr, -2, 4);
    cairo_line_to(cr, -2 + k * 12, 16);
  }
  setColour(cr, kInk);
  cairo_set_line_width(cr, 7);
  cairo_stroke_preserve(cr);
  setColour(cr, 0xFFFFA020);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
}

// Head frames: calm first, most hurt last.
void bossHead(cairo_t* cr, const Cell& c) {
  // This one value drives the whole expression: eyes narrow from 12 to 7 in half-height, pupils
  // shrink from 5 to 4 and drift outwards, and the beak's tip drops from 20 to 24.
  double hurt = c.phase();
  uint32_t crest = c.p.colour("crest", 0xFFFF5030), feathers = c.p.colour("feathers", 0xFFFFB020);
  cairo_translate(cr, c.w / 2, c.h / 2 + 6);
  for (int k = -2; k <= 2; ++k) {
    ellipse(cr, k * 9, -34 + std::abs(k) * 4, 6, 12);
    toon(cr, crest, 1.8);
  }
  ellipse(cr, 0, 0, 46, 36);
  toon(cr, feathers, 3);
  for (double side : {-1.0, 1.0}) {
    double ex = side * 17, ey = -6;
    ellipse(cr, ex, ey, 11, 12 - 5 * hurt);
    flat(cr, 0xFFFFFFFF, 2.5);
    cairo_arc(cr, ex + side * 2 * hurt, ey + 1, 5 - hurt, 0, 2 * kPi);
    flat(cr, kInk, 0);
    // Brows: calm, then angry and pained.
    cairo_move_to(cr, ex - 10, ey - 14 + side * 4 * hurt);
    cairo_line_to(cr, ex + 10, ey - 14 - side * 4 * hurt);
    setColour(cr, kInk);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
  }
  cairo_move_to(cr, -10, 8), cairo_line_to(cr, 10, 8), cairo_line_to(cr, 0, 20 + 4 * hurt);
  cairo_close_path(cr);
  flat(cr, 0xFFFFC020, 2);
  // The sweat appears only above one half; a frame at exactly 0.5 has none.
  if (hurt > 0.5) {
    ellipse(cr, 30, -18, 3, 5);  // a bead of sweat
    flat(cr, 0xFF80D0FF, 1);
  }
}

// The wing, its root at the left edge (the boss's centre), bent by the game.
void bossWing(cairo_t* cr, const Cell& c) {
  bool glove = c.p.num("glove", 0) != 0;
  double y = c.h / 2;
  cairo_move_to(cr, 0, y - 10);
  cairo_curve_to(cr, c.w * 0.4, y - 30, c.w * 0.8, y - 30, c.w - 4, y - 8);
  cairo_curve_to(cr, c.w - 10, y + 4, c.w * 0.7, y + 10, c.w * 0.62, y + 8);
  cairo_curve_to(cr, c.w * 0.5, y + 22, c.w * 0.35, y + 14, c.w * 0.28, y + 20);
  cairo_curve_to(cr, c.w * 0.15, y + 20, 0, y + 12, 0, y + 10);
  cairo_close_path(cr);
  toon(cr, 0xFFFFF2DC, 2.5);
  for (double x : {0.45, 0.62, 0.78}) {
    cairo_move_to(cr, c.w * x, y - 14);
    cairo_line_to(cr, c.w * x - 6, y + 6);
  }
  setColour(cr, 0xFFD0B890);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  // The glove is placed from the right edge and covers the wing tip. The cuff, from w - 44 to w -
  // 34, is drawn after it and hides where glove and wing meet.
  if (glove) {
    ellipse(cr, c.w - 22, y - 4, 18, 14);
    toon(cr, 0xFFFF3050, 2.5);
    roundedRect(cr, c.w - 44, y - 14, 10, 22, 4);
    toon(cr, 0xFFFFFFFF, 2);
  }
}

// The loose glove repeats the colours that bossWing uses for its glove, so a change to one needs
// the same change in the other.
void glove(cairo_t* cr, const Cell& c) {
  cairo_translate(cr, c.w / 2, c.h / 2);
  ellipse(cr, 2, 0, 16, 13);
  toon(cr, 0xFFFF3050, 2.5);
  ellipse(cr, -10, -10, 5, 8);
  toon(cr, 0xFFFF3050, 2);
  roundedRect(cr, -20, -6, 9, 18, 4);
  toon(cr, 0xFFFFFFFF, 2);
}

void boot(cairo_t* cr, const Cell& c) {
  cairo_translate(cr, c.w / 2, c.h / 2);
  cairo_move_to(cr, -10, -22), cairo_line_to(cr, 6, -22), cairo_line_to(cr, 6, 6);
  cairo_line_to(cr, 20, 10), cairo_line_to(cr, 20, 20), cairo_line_to(cr, -12, 20);
  cairo_close_path(cr);
  toon(cr, 0xFF303848, 2.5);
  // The cuff starts 2 above the shaft and is drawn last, so it covers the shaft's upper edge.
  roundedRect(cr, -12, -24, 20, 8, 3);
  toon(cr, 0xFFFFFFFF, 2);
}

// Garments, each drawn around its own centre, which origin_adjust places on the boss.
void garment(cairo_t* cr, const Cell& c) {
  std::string kind = c.p.str("kind");
  double w = c.w, h = c.h;
  cairo_translate(cr, w / 2, h / 2);
  if (kind == "scarf") {
    roundedRect(cr, -w / 2 + 4, -h / 2 + 4, w - 8, 20, 10);
    toon(cr, 0xFF30B050, 2.5);
    roundedRect(cr, w * 0.18, -h / 2 + 14, 18, h - 18, 6);
    toon(cr, 0xFF30B050, 2.5);
    // The stripes keep fixed distances from the left end, the last covering 114 to 124. The band
    // ends 4 before the right edge, so the scarf needs a width of at least 128.
    for (double x : {-w / 2 + 24, -w / 2 + 54, -w / 2 + 84, -w / 2 + 114}) {
      cairo_rectangle(cr, x, -h / 2 + 5, 10, 18);
      setColour(cr, 0xFFE04040);
      cairo_fill(cr);
    }
  } else if (kind == "cap") {
    cairo_move_to(cr, -w / 2 + 8, h / 2 - 10);
    cairo_curve_to(cr, -w / 2 + 8, -h / 2 + 8, w / 2 - 8, -h / 2 + 8, w / 2 - 8, h / 2 - 10);
    cairo_close_path(cr);
    toon(cr, 0xFFE03040, 2.5);
    roundedRect(cr, -w / 2 + 2, h / 2 - 16, w - 4, 12, 6);
    toon(cr, 0xFFFFFFFF, 2);
    cairo_arc(cr, 0, -h / 2 + 9, 7, 0, 2 * kPi);
    toon(cr, 0xFFFFFFFF, 2);
  } else if (kind == "pants" || kind == "underwear") {
    bool under = kind == "underwear";
    cairo_move_to(cr, -w / 2 + 6, -h / 2 + 4);
    cairo_line_to(cr, w / 2 - 6, -h / 2 + 4);
    cairo_line_to(cr, w / 2 - 2, h / 2 - 4);
    cairo_line_to(cr, 8, h / 2 - 4);
    // This point is the top of the gap between the legs. At a height of 80 it lies at y -16 for
    // pants, giving long legs, and at 0 for underwear.
    cairo_line_to(cr, 0, under ? 0 : -h / 2 + 24);
    cairo_line_to(cr, -8, h / 2 - 4);
    cairo_line_to(cr, -w / 2 + 2, h / 2 - 4);
    cairo_close_path(cr);
    toon(cr, under ? 0xFFFFFFFF : 0xFF3050A0, 2.5);
    if (under) {
      for (auto [x, y] : {std::pair{-30.0, -6.0}, {24.0, -10.0}, {-6.0, -14.0}, {40.0, 4.0}}) {
        star(cr, x, y, 5, 5, 2, 0);
        flat(cr, 0xFFFF60A0, 0);
      }
    } else {
      cairo_rectangle(cr, -w / 2 + 6, -h / 2 + 4, w - 12, 8);
      flat(cr, 0xFF203070, 1.5);
    }
  } else {  // coat, shirt, undershirt: over the torso, with sleeves
    uint32_t cloth = kind == "coat" ? 0xFF8A3030 : kind == "shirt" ? 0xFFA0D0FF : 0xFFF4F4F4;
    cairo_move_to(cr, -w / 2 + 20, -h / 2 + 6);
    cairo_line_to(cr, w / 2 - 20, -h / 2 + 6);
    cairo_line_to(cr, w / 2 - 2, -h / 2 + 34);
    cairo_line_to(cr, w / 2 - 16, -h / 2 + 44);
    cairo_line_to(cr, w / 2 - 26, h / 2 - 4);
    cairo_line_to(cr, -w / 2 + 26, h / 2 - 4);
    cairo_line_to(cr, -w / 2 + 16, -h / 2 + 44);
    cairo_line_to(cr, -w / 2 + 2, -h / 2 + 34);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    toon(cr, cloth, 2.5);
    if (kind == "coat") {
      // The number of buttons follows the height. At 100 they stand at -24, -6, 12 and 30; the
      // next would be at 48, past the limit of 42.
      for (double y = -h / 2 + 26; y < h / 2 - 8; y += 18) {
        cairo_arc(cr, 0, y, 4, 0, 2 * kPi);
        flat(cr, 0xFFFFD040, 1.5);
      }
      cairo_move_to(cr, -18, -h / 2 + 6), cairo_line_to(cr, 0, -h / 2 + 30),
          cairo_line_to(cr, 18, -h / 2 + 6);
      setColour(cr, kInk);
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
    } else if (kind == "shirt") {
      cairo_move_to(cr, 0, -h / 2 + 8), cairo_line_to(cr, 0, h / 2 - 6);
      setColour(cr, 0xFF6090C0);
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
    }
  }
}

// The mother hen: a hen-shaped egg ship; the second skin is the cracks, shown as it weakens.
void motherHen(cairo_t* cr, const Cell& c) {
  // The hull reaches 94 below y, or 119 below the middle of the cell, so a cell less than 238 high
  // would cut it off.
  double x = c.w / 2, y = c.h / 2 + 25;
  // The cracks are a skin of their own to lay over the hull, so this branch returns before the
  // hull is drawn. Both use the same x and y, which keeps them aligned.
  if (c.p.num("cracks", 0) != 0) {
    Rng rng("cracks");
    for (int k = 0; k < 5; ++k) {
      // Starting points lie within 50 of the centre on each axis, which is inside the hull. From
      // there each crack takes five random steps of up to 16 on each axis.
      double px = x + rng.range(-50, 50), py = y + rng.range(-50, 50);
      cairo_move_to(cr, px, py);
      for (int s = 0; s < 5; ++s) cairo_rel_line_to(cr, rng.range(-16, 16), rng.range(-16, 16));
    }
    setColour(cr, kInk);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    return;
  }
  ellipse(cr, x, y, 86, 94);
  toon(cr, 0xFFFFF8EC, 3.5);
  for (int k = -2; k <= 2; ++k) {
    ellipse(cr, x + k * 12, y - 118 + std::abs(k) * 6, 8, 16);
    toon(cr, 0xFFFF3030, 2);
  }
  for (double side : {-1.0, 1.0}) {
    cairo_arc(cr, x + side * 26, y - 40, 14, 0, 2 * kPi);
    flat(cr, 0xFFFFFFFF, 3);
    cairo_arc(cr, x + side * 24, y - 37, 6, 0, 2 * kPi);
    flat(cr, kInk, 0);
  }
  cairo_move_to(cr, x - 12, y - 20), cairo_line_to(cr, x + 12, y - 20), cairo_line_to(cr, x, y - 2);
  cairo_close_path(cr);
  flat(cr, 0xFFFFB020, 2.5);
  roundedRect(cr, x - 60, y + 30, 120, 18, 8);
  toon(cr, 0xFF8060C0, 2.5);
  for (int k = -2; k <= 2; ++k) {
    cairo_arc(cr, x + k * 22, y + 39, 4, 0, 2 * kPi);
    setColour(cr, 0xFFFFE060);
    cairo_fill(cr);
  }
}

// Initialising this constant is what registers the drawings, at program start and without a call
// from elsewhere. The strings are the names they are registered under, so renaming a function is
// harmless but renaming a string is not.
const bool registered = registerArt({
    {"vorplet", vorplet},
    {"vorpletLids", vorpletLids},
    {"vorpletWings", vorpletWings},
    {"balloonVorplet", balloonVorplet},
    {"egg", egg},
    {"eggBreak", eggBreak},
    {"bigEgg", bigEgg},
    {"bossBody", bossBody},
    {"bossFoot", bossFoot},
    {"bossHead", bossHead},
    {"bossWing", bossWing},
    {"glove", glove},
    {"boot", boot},
    {"garment", garment},
    {"motherHen", motherHen},
});

}  // namespace
