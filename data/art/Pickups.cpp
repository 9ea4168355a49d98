// Coins, food, gifts and power-ups. Coins, gift boxes, bows and presents are white or grey:
// the game tints them.
#include <cmath>

#include "Art.h"

namespace {

// Paints the collectable items, most of them in the middle of their cell, and registers them by
// name at the end. Animation comes from the cell's cycle value, which coin, atom and gift box turn
// into angles through sines and cosines, so that the last frame leads back to the first. Items
// split into two layers, the gift box with its bow and the present with its ribbon, derive both
// layers from the same geometry so that they fit when overlaid.
void coin(cairo_t* cr, const Cell& c) {
  double turn = std::cos(c.cycle() * 2 * kPi);
  // The width follows the cosine, which makes the flat disc seem to turn. The floor of 0.12 keeps
  // an edge-on coin visible: in a 32-pixel cell the half width goes from 13.4 down to 1.6 but
  // never to zero.
  double rx = c.w * 0.42 * std::max(0.12, std::fabs(turn)), r = c.w * 0.42;
  double x = c.w / 2, y = c.h / 2;
  // The grey copy peeks out 1.5 pixels to one side as the coin's thickness, and changes sides when
  // the cosine turns negative. It must come before the face, which covers the rest of it.
  ellipse(cr, x + (turn < 0 ? -1.5 : 1.5), y, rx, r);
  flat(cr, 0xFF808080, 1.2);  // the rim seen edge-on
  ellipse(cr, x, y, rx, r);
  toon(cr, 0xFFE8E8E8, 1.2);
  ellipse(cr, x, y, rx * 0.7, r * 0.7);
  setColour(cr, 0xFFB0B0B0);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  // The highlight is left out when the face is too narrow to hold it.
  if (std::fabs(turn) > 0.4) shine(cr, x - rx * 0.3, y - r * 0.35, rx * 0.2, r * 0.15, 0.8);
}

void atom(cairo_t* cr, const Cell& c) {
  double x = c.w / 2, y = c.h / 2, spin = c.cycle() * 2 * kPi;
  glow(cr, x, y, c.w / 2, 0x6080FF80, 1.5);
  for (int k = 0; k < 3; ++k) {
    // Each orbit gets its own rotated frame. Without the restore the angles would add up from one
    // orbit to the next.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, k * kPi / 3);
    ellipse(cr, 0, 0, c.w * 0.42, c.w * 0.15);
    setColour(cr, 0xFFB0FFC0);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // The dot uses the same radii and the same rotated frame as its ellipse, so it stays on the
    // line. The offset of a third of a turn keeps the three dots out of step, and a full cycle
    // brings each back to its start.
    double a = spin + k * 2 * kPi / 3;
    cairo_arc(cr, c.w * 0.42 * std::cos(a), c.w * 0.15 * std::sin(a), 2.2, 0, 2 * kPi);
    flat(cr, 0xFFFFFFFF, 0);
    cairo_restore(cr);
  }
  cairo_arc(cr, x, y, 4.5, 0, 2 * kPi);
  toon(cr, 0xFF40FF60, 1.2);
}

// The gift box turns about its vertical axis; the bow frames match the box frames.
void giftShape(cairo_t* cr, const Cell& c, bool bow) {
  // One cycle is half a turn, which is enough because the faces look the same from behind: at 0
  // and at 1 the front has its full width.
  double turn = std::cos(c.cycle() * kPi);
  double half = c.w * 0.32, x = c.w / 2, y = c.h / 2 + 3;
  // Cosine and sine give the visible widths of the two faces. At cycle 0.25 both are about 0.71 of
  // half; at 0.5 the front is gone and the side is full. Their sum changes, so the drawing below
  // centres the pair on x.
  double front = half * std::fabs(turn), side = half * std::sqrt(1 - turn * turn);
  if (!bow) {
    cairo_rectangle(cr, x - (front + side) / 2, y - half * 0.8, front, half * 1.7);
    toon(cr, 0xFFFFFFFF, 1.2);
    cairo_rectangle(cr, x - (front + side) / 2 + front, y - half * 0.8, side, half * 1.7);
    toon(cr, 0xFFA8A8A8, 1.2);
    return;
  }
  // Ribbon across the faces and a bow on the lid.
  cairo_rectangle(cr, x - (front + side) / 2 + front / 2 - 2, y - half * 0.8, 4, half * 1.7);
  cairo_rectangle(cr, x - (front + side) / 2 + front + side / 2 - 2, y - half * 0.8, 4, half * 1.7);
  setColour(cr, 0xFFFFFFFF);
  cairo_fill(cr);
  for (double s : {-1.0, 1.0}) {
    ellipse(cr, x + s * 5, y - half * 0.8 - 4, 5, 3.5);
    toon(cr, 0xFFFFFFFF, 1.1);
  }
  cairo_arc(cr, x, y - half * 0.8 - 3, 2.5, 0, 2 * kPi);
  toon(cr, 0xFFE0E0E0, 1);
}

void giftbox(cairo_t* cr, const Cell& c) {
  giftShape(cr, c, false);
}
void giftbow(cairo_t* cr, const Cell& c) {
  giftShape(cr, c, true);
}

void present(cairo_t* cr, const Cell& c) {
  // Any part other than ribbon gives the box. Both parts use fixed pixel offsets from the same
  // centre: the ribbon runs from y - 36, the lid's top, to y + 34, the bottom of the body.
  bool ribbon = c.p.str("part") == "ribbon";
  double x = c.w / 2, y = c.h / 2 + 6;
  if (!ribbon) {
    roundedRect(cr, x - 36, y - 28, 72, 62, 4);
    toon(cr, 0xFFFFFFFF, 2.5);
    roundedRect(cr, x - 40, y - 36, 80, 14, 4);
    toon(cr, 0xFFE8E8E8, 2.5);
    return;
  }
  cairo_rectangle(cr, x - 7, y - 36, 14, 70);
  flat(cr, 0xFFFFFFFF, 2);
  for (double s : {-1.0, 1.0}) {
    cairo_move_to(cr, x, y - 38);
    cairo_curve_to(cr, x + s * 10, y - 62, x + s * 34, y - 52, x + s * 6, y - 38);
    toon(cr, 0xFFFFFFFF, 2);
  }
  cairo_arc(cr, x, y - 38, 6, 0, 2 * kPi);
  toon(cr, 0xFFE0E0E0, 2);
}

// Nine foods, cheapest first; the last one is the big one.
void food(cairo_t* cr, const Cell& c) {
  // A kind parameter overrides the cell's index, and a fraction is cut off, so 2.9 gives kind 2.
  // Kinds without a case of their own draw the roast.
  int kind = static_cast<int>(c.p.num("kind", c.index));
  double s = c.w / 32;
  // The foods are laid out in a 32-unit square, so a larger skin gets the same picture enlarged,
  // pen widths included.
  cairo_scale(cr, s, s);
  switch (kind) {
    case 0:  // cherry
      // Both stems meet at (22, 5) and share one stroke. The fruits come afterwards and cover the
      // lower ends.
      cairo_move_to(cr, 12, 20), cairo_curve_to(cr, 14, 10, 18, 6, 22, 5);
      cairo_move_to(cr, 21, 21), cairo_curve_to(cr, 21, 12, 22, 8, 22, 5);
      setColour(cr, 0xFF307020);
      cairo_set_line_width(cr, 1.5);
      cairo_stroke(cr);
      for (double x : {11.0, 21.0}) {
        cairo_arc(cr, x, 23, 6, 0, 2 * kPi);
        toon(cr, 0xFFE02030, 1.4);
      }
      break;
    case 1:  // apple
      cairo_arc(cr, 16, 18, 11, 0, 2 * kPi);
      toon(cr, 0xFF60D040, 1.5);
      ellipse(cr, 20, 6, 4, 2);
      flat(cr, 0xFF308020, 1);
      break;
    case 2:  // cupcake
      cairo_move_to(cr, 7, 17), cairo_line_to(cr, 25, 17), cairo_line_to(cr, 22, 29),
          cairo_line_to(cr, 10, 29);
      cairo_close_path(cr);
      toon(cr, 0xFF40A0FF, 1.4);
      ellipse(cr, 16, 14, 11, 7);
      toon(cr, 0xFFFFB0D0, 1.4);
      cairo_arc(cr, 16, 7, 3, 0, 2 * kPi);
      toon(cr, 0xFFE02030, 1.2);
      break;
    case 3:  // ice cream
      cairo_move_to(cr, 9, 16), cairo_line_to(cr, 23, 16), cairo_line_to(cr, 16, 31);
      cairo_close_path(cr);
      toon(cr, 0xFFE0A050, 1.4);
      // The scoop reaches down to y = 20 and hides the cone's flat top at 16, so it has to come
      // second.
      cairo_arc(cr, 16, 12, 8, 0, 2 * kPi);
      toon(cr, 0xFFFFF0F0, 1.4);
      break;
    case 4:  // pizza slice
      cairo_move_to(cr, 4, 6), cairo_line_to(cr, 28, 6), cairo_line_to(cr, 16, 30);
      cairo_close_path(cr);
      toon(cr, 0xFFFFD050, 1.4);
      // The first pair fixes the list's element type, which lets the others be plain braces.
      for (auto [x, y] : {std::pair{12.0, 11.0}, {20.0, 12.0}, {16.0, 19.0}}) {
        cairo_arc(cr, x, y, 2.5, 0, 2 * kPi);
        flat(cr, 0xFFD03020, 0.8);
      }
      break;
    case 5:  // drumstick
      ellipse(cr, 13, 14, 10, 8);
      toon(cr, 0xFFC87830, 1.4);
      roundedRect(cr, 19, 19, 10, 4, 2);
      flat(cr, 0xFFFFF0E0, 1.2);
      break;
    case 6:  // cake
      roundedRect(cr, 5, 14, 22, 14, 2);
      toon(cr, 0xFFFFE0B0, 1.4);
      cairo_rectangle(cr, 5, 19, 22, 3);
      flat(cr, 0xFFE04080, 0);
      cairo_rectangle(cr, 15, 6, 2, 8);
      flat(cr, 0xFF80C0FF, 0.8);
      glow(cr, 16, 5, 3, 0xFFFFD040, 1);
      break;
    case 7:  // burger
      ellipse(cr, 16, 24, 12, 4);
      toon(cr, 0xFFE0A050, 1.2);
      ellipse(cr, 16, 20, 13, 3.5);
      toon(cr, 0xFF70402A, 1.2);
      cairo_move_to(cr, 4, 18), cairo_curve_to(cr, 4, 6, 28, 6, 28, 18);
      cairo_close_path(cr);
      toon(cr, 0xFFF0B050, 1.2);
      break;
    default:  // the super size roast, drawn on the larger skin
      ellipse(cr, 16, 19, 14, 10);
      toon(cr, 0xFFC06828, 1.6);
      shine(cr, 11, 14, 4, 2);
      for (double side : {-1.0, 1.0}) {
        roundedRect(cr, 16 + side * 12 - 2, 9, 4, 8, 2);
        flat(cr, 0xFFFFF0E0, 1);
      }
      // The platter is drawn last, over the roast's lower edge at y = 29, so the meat seems to sit
      // in it.
      ellipse(cr, 16, 29, 15, 2.5);
      flat(cr, 0xFFE0E8F0, 1);
      break;
  }
}

// Runs during static initialisation; the names must match those used for lookup.
const bool registered = registerArt({
    {"coin", coin},
    {"atom", atom},
    {"giftbox", giftbox},
    {"giftbow", giftbow},
    {"present", present},
    {"food", food},
});

}  // namespace
