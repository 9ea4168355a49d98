// Menus, panels, pointers, maps and the title: dark glassy panels with bright rims.
#include <cmath>
#include <vector>

#include "Art.h"

namespace {

// Paints the interface skins as vector shapes: an entry function takes a cairo context and a Cell,
// reads the cell's size, index, phase or parameters, and draws from the cell's top-left corner.
// Helpers above the entries build panels, icons, emblems and text outlines. What passes between
// them is cairo's current path: a plain fill or stroke uses it up, a preserving one leaves it for
// the next step, so the order of calls decides both the layering and what is left to draw. The
// table at the end binds the entries to their names during static initialisation. Colours are
// written as alpha, red, green, blue.
constexpr uint32_t kPanel = 0xD8142048;  // translucent navy
constexpr uint32_t kRim = 0xFF58C8FF;    // bright cyan
constexpr uint32_t kHover = 0xFFFFE060;  // warm yellow

// Fills the current path and strokes its rim.
void fillAndRim(cairo_t* cr, uint32_t fill, uint32_t rim, double line) {
  setColour(cr, fill);
  cairo_fill_preserve(cr);
  setColour(cr, rim);
  cairo_set_line_width(cr, line);
  cairo_stroke(cr);
}

// Insets the path by half the line width so that the rim's outer edge lands exactly on the given
// rectangle. With x = 0, w = 100 and line = 2 the path runs from 1 to 99 and the stroke covers 0
// to 100.
void panel(cairo_t* cr, double x, double y, double w, double h, double r, uint32_t fill, uint32_t rim,
           double line) {
  roundedRect(cr, x + line / 2, y + line / 2, w - line, h - line, r);
  fillAndRim(cr, fill, rim, line);
}

// The point (x, y) is the start of the baseline, not the top-left corner, so the letters rise
// above y. The text is drawn at once and leaves no outline behind; titlePath is the helper for
// text that needs a stroke or a gradient.
void text(cairo_t* cr, const std::string& s, double x, double y, double size, bool bold, uint32_t colour) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_move_to(cr, x, y);
  setColour(cr, colour);
  cairo_show_text(cr, s.c_str());
}

// ---- bars ----
void barFrame(cairo_t* cr, const Cell& c) {
  // The slot parameter is width and height joined by an x, such as 120x10. Both numbers must be
  // present: std::stod throws on text that is not a number.
  auto slot = split(c.p.str("slot"), 'x');
  double sw = std::stod(slot[0]), sh = std::stod(slot[1]);
  panel(cr, 0, 0, c.w, c.h, c.h / 2, kPanel, kRim, 2);
  // The dark well is centred and one pixel larger than the slot on every side. A 130 by 20 cell
  // with a 120x10 slot gets a well at (4, 4) measuring 122 by 12.
  roundedRect(cr, (c.w - sw) / 2 - 1, (c.h - sh) / 2 - 1, sw + 2, sh + 2, 2);
  setColour(cr, 0xFF050818);
  cairo_fill(cr);
}

// The gradient spans the full cell width, so its end colour is reached exactly at the right edge
// whatever the size. The gloss over the top 35 percent is painted last because it has to lighten
// the gradient beneath it.
void barFill(cairo_t* cr, const Cell& c) {
  uint32_t a = c.p.colour("from", 0xFF30C0FF), b = c.p.colour("to", 0xFFA0FFFF);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, c.w, 0);
  addStop(g, 0, a);
  addStop(g, 1, b);
  paintWith(cr, g);
  cairo_rectangle(cr, 0, 0, c.w, c.h * 0.35);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
  cairo_fill(cr);
}

// ---- frames: corners kept, middle stretched. Rows between 10 and the last 10 are the same colour
// from top to bottom, so the window frames' tall margins can stretch them either way round.
void frame(cairo_t* cr, const Cell& c) {
  std::string style = c.p.str("style");
  bool hover = c.p.num("hover", 0) != 0;
  // A style other than edit or window falls back to the common panel colours. Hover wins over the
  // style for the rim, while the fill keeps the style's colour.
  uint32_t fill = style == "edit" ? 0xE00A1230 : style == "window" ? 0xE0301848 : kPanel;
  uint32_t rim = hover ? kHover : style == "window" ? 0xFFFF80D0 : kRim;
  // The halo goes down before the panel, which starts 2 pixels further in, so a yellow margin
  // stays visible around it. The panel fills are translucent, so some of the yellow also shows
  // through the middle.
  if (hover) {
    roundedRect(cr, 0, 0, c.w, c.h, 10);
    setColour(cr, withAlpha(kHover, 0.25));
    cairo_fill(cr);
  }
  panel(cr, 2, 2, c.w - 4, c.h - 4, 9, fill, rim, 2.5);
  // The gloss strip covers rows 5 to 8 and so ends above row 10, where the stretchable part
  // begins. Moving it lower would smear it down a stretched frame.
  roundedRect(cr, 6, 5, c.w - 12, 4, 2);
  cairo_set_source_rgba(cr, 1, 1, 1, hover ? 0.35 : 0.18);
  cairo_fill(cr);
}

// Speech bubble: nine-slice with the tail in the bottom-left corner (margins 25, 15, 15, 25).
void bubble(cairo_t* cr, const Cell& c) {
  bool alt = c.p.num("variant", 0) != 0;
  uint32_t fill = alt ? 0xFFFFF8D0 : 0xFFFFFFFF;
  // The body ends 14 rows above the cell's bottom to leave room for the tail. Those 14 rows and
  // the corner radius of 10 make 24, which fits inside the bottom margin of 25; the tail's right
  // root at x = 22 fits the left margin in the same way. Neither is therefore stretched.
  double bottom = c.h - 14;
  cairo_new_path(cr);
  // The outline runs clockwise from the top-left. Cairo joins the current point to the start of an
  // arc with a straight line, so the arcs and lines form one closed shape without extra moves.
  cairo_move_to(cr, 12, 2);
  cairo_line_to(cr, c.w - 12, 2);
  cairo_arc(cr, c.w - 12, 12, 10, -kPi / 2, 0);
  cairo_line_to(cr, c.w - 2, bottom - 10);
  cairo_arc(cr, c.w - 12, bottom - 10, 10, 0, kPi / 2);
  cairo_line_to(cr, 22, bottom);
  cairo_line_to(cr, 4, c.h - 2);  // the tail
  cairo_line_to(cr, 10, bottom - 2);
  // This corner starts at 0.7 pi instead of pi / 2, because the tail has taken the place of the
  // first part of the curve. Its start lies near (6, bottom - 2), just left of the tail's root.
  cairo_arc(cr, 12, bottom - 10, 10, kPi * 0.7, kPi);
  cairo_line_to(cr, 2, 12);
  cairo_arc(cr, 12, 12, 10, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
  flat(cr, fill, 2.5);
}

// The rows are a fixed 20 pixels high whatever the cell's height: the separators sit at y = 19,
// 39, 59 and 79. The first is much brighter, which sets the top row apart from the others.
void scoreboard(cairo_t* cr, const Cell& c) {
  panel(cr, 0, 0, c.w, c.h, 8, 0xB0101838, kRim, 2);
  for (int row = 1; row < 5; ++row) {
    cairo_rectangle(cr, 6, row * 20 - 1, c.w - 12, 1);
    cairo_set_source_rgba(cr, 0.35, 0.75, 1, row == 1 ? 0.8 : 0.25);
    cairo_fill(cr);
  }
}

// Little pictures of the HUD counters: ship, missile, atom, drumstick, in a box of size s.
void icon(cairo_t* cr, int which, double x, double y, double s) {
  cairo_save(cr);
  // Moving before scaling keeps x and y in the caller's units. The pictures are drawn in a 16-unit
  // box, so a size of 17 enlarges shapes and pen widths by 1.0625. The save and restore around the
  // drawing keep this from affecting the next icon.
  cairo_translate(cr, x, y);
  cairo_scale(cr, s / 16, s / 16);
  switch (which) {
    case 0:  // ship
      cairo_move_to(cr, 8, 1), cairo_line_to(cr, 14, 14), cairo_line_to(cr, 8, 11), cairo_line_to(cr, 2, 14);
      cairo_close_path(cr);
      toon(cr, 0xFF60D0FF, 1);
      break;
    case 1:  // missile
      roundedRect(cr, 6, 2, 4, 12, 2);
      toon(cr, 0xFFFF7040, 1);
      break;
    case 2:  // atom
      for (int k = 0; k < 3; ++k) {
        // The rotation is undone before the stroke, yet the ellipse stays turned: cairo fixes path
        // points when they are added, and save and restore do not touch the path. The three orbits
        // lie 60 degrees apart.
        cairo_save(cr);
        cairo_translate(cr, 8, 8);
        cairo_rotate(cr, k * kPi / 3);
        ellipse(cr, 0, 0, 7, 2.6);
        cairo_restore(cr);
        setColour(cr, 0xFF80FF80);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
      }
      cairo_arc(cr, 8, 8, 2, 0, 2 * kPi);
      flat(cr, 0xFFFFFFFF, 0);
      break;
    // Catches every number other than 0 to 2; hudCounters reaches it with 3.
    default:  // drumstick
      ellipse(cr, 7, 7, 5, 4.5);
      toon(cr, 0xFFC87830, 1);
      roundedRect(cr, 10, 10, 5, 2.5, 1.2);
      flat(cr, 0xFFFFF0E0, 0.8);
      break;
  }
  cairo_restore(cr);
}

void hudScore(cairo_t* cr, const Cell& c) {
  // The left side lies on x = 0, so half of the 2-pixel rim falls outside the cell there, as it
  // does along the top. The right end is one curve that leans back to c.w - 16 at the bottom.
  cairo_move_to(cr, 0, 0);
  cairo_line_to(cr, c.w - 12, 0);
  cairo_curve_to(cr, c.w - 4, 0, c.w - 4, c.h - 4, c.w - 16, c.h - 4);
  cairo_line_to(cr, 0, c.h - 4);
  cairo_close_path(cr);
  fillAndRim(cr, kPanel, kRim, 2);
  // The heat bar's groove: centred at x 172, 14 rows down, 120 wide.
  roundedRect(cr, 172 - 62, 14 - 7, 124, 14, 4);
  fillAndRim(cr, 0xFF050818, 0xFF305080, 1);
  cairo_rectangle(cr, 102, 4, 1, c.h - 12);
  setColour(cr, 0x8058C8FF);
  cairo_fill(cr);
}

void hudCounters(cairo_t* cr, const Cell& c) {
  cairo_move_to(cr, 0, 4);
  cairo_line_to(cr, c.w - 16, 4);
  cairo_curve_to(cr, c.w - 2, 4, c.w - 2, c.h, c.w - 2, c.h);
  cairo_line_to(cr, 0, c.h);
  cairo_close_path(cr);
  fillAndRim(cr, kPanel, kRim, 2);
  // The loop counter also picks the picture. Icons start at x = 76, 116, 156 and 196 and are 17
  // wide, so the last ends at 213 and the cell must be wider than that.
  for (int k = 0; k < 4; ++k) icon(cr, k, 76 + 40 * k, 10, 17);
}

// The right end is a half circle with a radius one pixel short of half the height, so it meets the
// straight edges at y = 1 and y = c.h - 1. The cell must be wider than half its height for the top
// edge to run left to right. The fill and outline use greys alone.
void bannerPlate(cairo_t* cr, const Cell& c) {
  cairo_move_to(cr, 0, 1);
  cairo_line_to(cr, c.w - c.h / 2, 1);
  cairo_arc(cr, c.w - c.h / 2, c.h / 2, c.h / 2 - 1, -kPi / 2, kPi / 2);
  cairo_line_to(cr, 0, c.h - 1);
  cairo_close_path(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, c.h);
  cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
  cairo_pattern_add_color_stop_rgba(g, 1, 0.6, 0.6, 0.6, 1);
  fillWith(cr, g, true);
  cairo_set_source_rgba(cr, 0.3, 0.3, 0.3, 1);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
}

// ---- medals: a ribbon and a disc with an emblem; the last three are trophies ----
void emblem(cairo_t* cr, int id, double r) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  switch (id) {
    case 0:
      star(cr, 0, 0, 8, r, r * 0.45, 0);
      flat(cr, 0xFFFFE060, 1.5);
      break;  // burst
    case 1:   // cross
      cairo_rectangle(cr, -r * 0.25, -r * 0.8, r * 0.5, r * 1.6);
      cairo_rectangle(cr, -r * 0.8, -r * 0.25, r * 1.6, r * 0.5);
      flat(cr, 0xFF40E060, 1.5);
      break;
    case 2:  // target
      // The largest disc comes first because each later one covers the middle of the one before.
      // With r = 18 the radii are 15.3, 9.9 and 4.5. The exact comparison with 0.55 works because
      // k holds that very literal, not a computed value.
      for (double k : {0.85, 0.55, 0.25}) {
        cairo_arc(cr, 0, 0, r * k, 0, 2 * kPi);
        flat(cr, k == 0.55 ? 0xFFFFFFFF : 0xFFE03030, 1.2);
      }
      break;
    case 3:  // drumstick
      ellipse(cr, -r * 0.15, -r * 0.15, r * 0.55, r * 0.45);
      toon(cr, 0xFFC87830, 1.5);
      roundedRect(cr, r * 0.2, r * 0.2, r * 0.55, r * 0.22, r * 0.1);
      flat(cr, 0xFFFFF0E0, 1.2);
      break;
    case 4:  // feather
      cairo_move_to(cr, -r * 0.7, r * 0.7);
      cairo_curve_to(cr, -r * 0.5, -r * 0.2, r * 0.2, -r * 0.8, r * 0.7, -r * 0.7);
      cairo_curve_to(cr, r * 0.6, -r * 0.1, 0, r * 0.6, -r * 0.7, r * 0.7);
      flat(cr, 0xFFFFF4E0, 1.5);
      break;
    case 5:  // pan
      cairo_arc(cr, -r * 0.15, 0, r * 0.55, 0, 2 * kPi);
      flat(cr, 0xFF404850, 1.5);
      roundedRect(cr, r * 0.35, -r * 0.1, r * 0.5, r * 0.2, r * 0.1);
      flat(cr, 0xFF805030, 1.2);
      break;
    case 6:  // heart
      cairo_move_to(cr, 0, r * 0.7);
      cairo_curve_to(cr, -r, 0, -r * 0.5, -r * 0.8, 0, -r * 0.3);
      cairo_curve_to(cr, r * 0.5, -r * 0.8, r, 0, 0, r * 0.7);
      flat(cr, 0xFFFF4080, 1.5);
      break;
    case 7:  // lightning
      cairo_move_to(cr, r * 0.2, -r * 0.8), cairo_line_to(cr, -r * 0.4, r * 0.1),
          cairo_line_to(cr, 0, r * 0.1);
      cairo_line_to(cr, -r * 0.2, r * 0.8), cairo_line_to(cr, r * 0.4, -r * 0.1),
          cairo_line_to(cr, 0, -r * 0.1);
      cairo_close_path(cr);
      flat(cr, 0xFFFFF040, 1.5);
      break;
    case 8:  // coin
      cairo_arc(cr, 0, 0, r * 0.6, 0, 2 * kPi);
      toon(cr, 0xFFFAD156, 1.5);
      // Text starts at its baseline, so the offsets shift the sign left and down to bring it near
      // the centre. With r = 18 it starts at about (-4, 4.5) in size 12.6.
      text(cr, "$", -r * 0.22, r * 0.25, r * 0.7, true, 0xFF805010);
      break;
    default:  // crown
      cairo_move_to(cr, -r * 0.7, r * 0.4), cairo_line_to(cr, -r * 0.7, -r * 0.4),
          cairo_line_to(cr, -r * 0.35, 0);
      cairo_line_to(cr, 0, -r * 0.6), cairo_line_to(cr, r * 0.35, 0), cairo_line_to(cr, r * 0.7, -r * 0.4);
      cairo_line_to(cr, r * 0.7, r * 0.4);
      cairo_close_path(cr);
      toon(cr, 0xFFFFD040, 1.5);
      break;
  }
}

void medal(cairo_t* cr, const Cell& c) {
  // The coordinates below assume a cell 96 units wide. The scale comes from the width alone, so a
  // 48-pixel cell halves shapes and pen widths alike.
  double s = c.w / 96;
  cairo_scale(cr, s, s);
  // This branch must return before the ribbon table is read, since that table has just ten
  // entries, for indexes 0 to 9. An index above 11 gives the gold trophy.
  if (c.index >= 10) {  // trophies: bronze, silver, gold
    uint32_t metal = c.index == 10 ? 0xFFCD7F32 : c.index == 11 ? 0xFFC8D0D8 : 0xFFFFD040;
    cairo_move_to(cr, 24, 14);
    cairo_line_to(cr, 72, 14);
    cairo_curve_to(cr, 72, 44, 60, 56, 52, 58);
    cairo_line_to(cr, 52, 70), cairo_line_to(cr, 64, 78), cairo_line_to(cr, 64, 86);
    cairo_line_to(cr, 32, 86), cairo_line_to(cr, 32, 78), cairo_line_to(cr, 44, 70),
        cairo_line_to(cr, 44, 58);
    cairo_curve_to(cr, 36, 56, 24, 44, 24, 14);
    cairo_close_path(cr);
    toon(cr, metal, 2.5);
    // The handles are rings centred at x = 22 and 74. Each is stroked twice on one path: 5 wide in
    // ink, then 2.5 wide in metal, which leaves a 1.25 ink border on both sides. The first stroke
    // must preserve the path for the second.
    for (double side : {-1.0, 1.0}) {
      cairo_arc(cr, 48 + side * 26, 28, 9, 0, 2 * kPi);
      setColour(cr, kInk);
      cairo_set_line_width(cr, 5);
      cairo_stroke_preserve(cr);
      setColour(cr, metal);
      cairo_set_line_width(cr, 2.5);
      cairo_stroke(cr);
    }
    star(cr, 48, 32, 5, 10, 4.5, 0);
    flat(cr, 0xFFFFFFFF, 1);
    return;
  }
  static const uint32_t ribbons[] = {0xFFE03030, 0xFF30C050, 0xFF3070E0, 0xFFFF9020, 0xFFA050E0,
                                     0xFF40C0C0, 0xFFFF60A0, 0xFF808080, 0xFFE0C020, 0xFF6040FF};
  uint32_t rib = ribbons[c.index];
  // The two ribbon tails mirror each other about x = 48 and cross on the way down, with the darker
  // one on top. They end at y = 40, inside the disc drawn next, whose top is at y = 28, so their
  // cut ends stay hidden.
  cairo_move_to(cr, 30, 2), cairo_line_to(cr, 46, 2), cairo_line_to(cr, 54, 40), cairo_line_to(cr, 38, 40);
  cairo_close_path(cr);
  flat(cr, rib, 2);
  cairo_move_to(cr, 66, 2), cairo_line_to(cr, 50, 2), cairo_line_to(cr, 42, 40), cairo_line_to(cr, 58, 40);
  cairo_close_path(cr);
  flat(cr, darker(rib, 0.25), 2);
  cairo_arc(cr, 48, 58, 30, 0, 2 * kPi);
  toon(cr, 0xFFFFC840, 3);
  cairo_arc(cr, 48, 58, 23, 0, 2 * kPi);
  flat(cr, 0xFFFFE690, 1.5);
  cairo_save(cr);
  cairo_translate(cr, 48, 58);
  // A radius of 18 leaves 5 units to the edge of the inner disc. The index also chooses the
  // emblem, so ribbon colours and emblems are paired by position, and reordering one list changes
  // the pairs.
  emblem(cr, c.index, 18);
  cairo_restore(cr);
}

// ---- pointers and markers ----
void pointer(cairo_t* cr, const Cell& c) {
  double press = c.phase();
  // The arrow's tip is the origin after this move, and the scale that follows shrinks the shape
  // around it. The tip therefore stays at (2, 2) throughout the press; scaling first would pull it
  // towards the corner. A phase of 1 gives 88 percent of the full size.
  cairo_translate(cr, 2, 2);
  cairo_scale(cr, 1 - 0.12 * press, 1 - 0.12 * press);
  cairo_move_to(cr, 0, 0);
  cairo_line_to(cr, 0, 22);
  cairo_line_to(cr, 6, 17);
  cairo_line_to(cr, 10, 26);
  cairo_line_to(cr, 14, 24);
  cairo_line_to(cr, 10, 16);
  cairo_line_to(cr, 17, 16);
  cairo_close_path(cr);
  toon(cr, mix(0xFFFFFFFF, kHover, press), 2);
}

void ring(cairo_t* cr, const Cell& c) {
  double width = c.p.num("width", 2);
  // With edge set, the stroke's outer side touches the cell's border; otherwise a gap of one and a
  // half line widths remains. In a 32-pixel cell with width 2 the radius is 15 and the ring
  // reaches 16, or the radius is 12 and it reaches 13.
  double r = c.w / 2 - (c.p.num("edge", 0) != 0 ? width / 2 : width * 2);
  cairo_arc(cr, c.w / 2, c.h / 2, r, 0, 2 * kPi);
  setColour(cr, c.p.colour("colour", 0xFFFFFFFF));
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

void crosshair(cairo_t* cr, const Cell& c) {
  double m = c.w / 2;
  // The path is built again on each pass because the stroke clears it. The first pass lays a
  // 4-wide dark line and the second a 2-wide red one, leaving one pixel of dark outline on both
  // sides.
  for (int pass = 0; pass < 2; ++pass) {
    cairo_arc(cr, m, m, m * 0.6, 0, 2 * kPi);
    for (int k = 0; k < 4; ++k) {
      double a = k * kPi / 2;
      // The move starts a separate spoke; without it cairo would draw a line from the circle or
      // the previous spoke. Spokes run from 0.35 to 0.92 of the half width and so cross the circle
      // at 0.6.
      cairo_move_to(cr, m + m * 0.35 * std::cos(a), m + m * 0.35 * std::sin(a));
      cairo_line_to(cr, m + m * 0.92 * std::cos(a), m + m * 0.92 * std::sin(a));
    }
    setColour(cr, pass == 0 ? kInk : 0xFFFF5050);
    cairo_set_line_width(cr, pass == 0 ? 4 : 2);
    cairo_stroke(cr);
  }
}

void pushpin(cairo_t* cr, const Cell& c) {
  uint32_t col = c.p.colour("colour", 0xFFFF4040);
  // Needle from the head down to its tip at (11, 29).
  cairo_move_to(cr, 15, 14), cairo_line_to(cr, 11, 29);
  setColour(cr, 0xFFD0D0D8);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // The head is drawn after the needle and hides its upper end: (15, 14) is 5 pixels from the
  // head's centre, within its radius of 8.
  cairo_arc(cr, 18, 10, 8, 0, 2 * kPi);
  toon(cr, col, 1.5);
  shine(cr, 15.5, 7.5, 2.5, 1.8);
}

void marker(cairo_t* cr, const Cell& c) {
  star(cr, c.w / 2, c.h / 2 + 0.5, 4, c.w * 0.48, c.w * 0.18, 0);
  setColour(cr, 0xFFFFFFFF);
  cairo_fill(cr);
  glow(cr, c.w / 2, c.h / 2, c.w * 0.3, 0xFFFFFFFF, 1);
}

// The route line: short dashes repeating along the full width, the ribbon as high as the skin.
void dashes(cairo_t* cr, const Cell& c) {
  // A dash starts 2 pixels into its quarter and stops 4 short of the next, so gaps are 6 wide,
  // also where the strip repeats. At a width of 64 the dashes start at 2, 18, 34 and 50; the last
  // ends at 60, and 4 + 2 makes the gap across the seam.
  for (int k = 0; k < 4; ++k) {
    roundedRect(cr, k * c.w / 4 + 2, 1, c.w / 4 - 6, c.h - 2, (c.h - 2) / 2);
    setColour(cr, 0xFFFFFFFF);
    cairo_fill(cr);
  }
}

void arrowHead(cairo_t* cr, const Cell& c) {
  cairo_move_to(cr, 2, 2), cairo_line_to(cr, c.w - 1, c.h / 2), cairo_line_to(cr, 2, c.h - 2);
  cairo_line_to(cr, 5, c.h / 2);
  cairo_close_path(cr);
  flat(cr, 0xFFFFFFFF, 0);
}

void debugMark(cairo_t* cr, const Cell& c) {
  cairo_rectangle(cr, 2, 2, c.w - 4, c.h - 4);
  cairo_move_to(cr, 2, 2), cairo_line_to(cr, c.w - 2, c.h - 2);
  cairo_move_to(cr, c.w - 2, 2), cairo_line_to(cr, 2, c.h - 2);
  setColour(cr, 0xFFFF00FF);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

void probe(cairo_t* cr, const Cell& c) {
  // The texel-alignment probe: black, with one white texel 3 right and 3 down of the corner.
  // The black reaches past the skin so that filtering at its edges sees black too.
  cairo_rectangle(cr, -4, -4, c.w + 8, c.h + 8);
  // Whatever clip is in force would cut off the 4-pixel surround. Cairo applies the clip when it
  // fills, not when the path is built, so lifting it after the rectangle is early enough.
  cairo_reset_clip(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_fill(cr);
  cairo_rectangle(cr, 3, 3, 1, 1);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
}

void flag(cairo_t* cr, const Cell& c) {
  uint32_t colours[2][3] = {{0xFF3050C0, 0xFFFFFFFF, 0xFFD03030}, {0xFF30A050, 0xFFFFD040, 0xFF3050C0}};
  // Three stripes of 6 rows fill y = 7 to 25, which is the 18-row box outlined below; change both
  // together. The index is taken modulo 2, so higher indexes repeat the two colour sets.
  for (int k = 0; k < 3; ++k) {
    cairo_rectangle(cr, 4, 7 + k * 6, c.w - 8, 6);
    setColour(cr, colours[c.index % 2][k]);
    cairo_fill(cr);
  }
  cairo_rectangle(cr, 4, 7, c.w - 8, 18);
  setColour(cr, kInk);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// ---- title and studio emblem ----
void titlePath(cairo_t* cr, const std::string& s, double w, double h, double size) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  // Extents describe the inked box relative to the text's origin, so the bearings are subtracted
  // to centre the ink itself. With w = 400, a width of 300 and a bearing of 5, the origin is at 45
  // and the ink starts at 50. The vertical bearing is usually negative, which moves the baseline
  // down.
  cairo_move_to(cr, (w - e.width) / 2 - e.x_bearing, (h - e.height) / 2 - e.y_bearing);
  cairo_text_path(cr, s.c_str());
}

// A tilde in the parameter stands for a space, so A~B is drawn as A B, and a real tilde cannot be
// shown. The replacement works on a local copy.
std::string words(const Cell& c) {
  std::string s = c.p.str("text", "VQ4 YORN");
  for (auto& ch : s)
    if (ch == '~') ch = ' ';
  return s;
}

// Expects an outline as the current path. The strokes reach 20, 14, 9 and 5 pixels from it and add
// up: a point 12 pixels out is covered by two of them, one 3 pixels out by all four, so the light
// fades outwards. Round joins keep the wide strokes from growing spikes at sharp letter corners.
void softGlow(cairo_t* cr, uint32_t colour) {
  for (double width : {40.0, 28.0, 18.0, 10.0}) {
    setColour(cr, colour, 0.16);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
  }
  setColour(cr, colour, 0.3);
  cairo_fill(cr);
}

// Text and size must match those in title, so that the glow lines up with the letters when both
// are laid over each other in cells of equal size.
void titleGlow(cairo_t* cr, const Cell& c) {
  titlePath(cr, "VQ4 YORN", c.w, c.h, 132);
  softGlow(cr, 0xFF60D0FF);
}

void title(cairo_t* cr, const Cell& c) {
  titlePath(cr, "VQ4 YORN", c.w, c.h, 132);
  // The ink stroke comes before the fill, which covers its inner half and leaves a 6-pixel outline
  // around the letters.
  setColour(cr, kInk);
  cairo_set_line_width(cr, 12);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke_preserve(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, c.h * 0.2, 0, c.h * 0.8);
  cairo_pattern_add_color_stop_rgb(g, 0, 1, 0.97, 0.6);
  cairo_pattern_add_color_stop_rgb(g, 0.5, 1, 0.75, 0.15);
  cairo_pattern_add_color_stop_rgb(g, 1, 1, 0.35, 0.2);
  fillWith(cr, g, true);
  // The fill kept the letters' path, and the clip now uses it up and confines the gloss to the
  // letters. The clip stays in force, so anything added after it would be cut to the letters too.
  cairo_clip(cr);
  cairo_rectangle(cr, 0, 0, c.w, c.h * 0.42);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.3);
  cairo_fill(cr);
}

// Shares the wording and size 44 with line, for the same alignment as the title and its glow.
void lineGlow(cairo_t* cr, const Cell& c) {
  titlePath(cr, words(c), c.w, c.h, 44);
  softGlow(cr, 0xFFFF70C0);
}

void line(cairo_t* cr, const Cell& c) {
  titlePath(cr, words(c), c.w, c.h, 44);
  setColour(cr, kInk);
  cairo_set_line_width(cr, 6);
  cairo_stroke_preserve(cr);
  setColour(cr, 0xFFFFFFFF);
  cairo_fill(cr);
}

void studioLogo(cairo_t* cr, const Cell& c) {
  double x = c.w / 2, y = c.h / 2;
  glow(cr, x, y, 120, 0x8040A0FF, 1.5);
  cairo_arc(cr, x, y, 62, 0, 2 * kPi);
  toon(cr, 0xFF5070FF, 4);
  // The ring is drawn whole across the planet first. Its radius of 118 against the planet's 62
  // leaves both ends showing at the sides.
  ellipse(cr, x, y, 118, 26);
  setColour(cr, 0xFFFFD060);
  cairo_set_line_width(cr, 8);
  cairo_stroke(cr);
  // With y pointing down, angles from pi to 2 pi trace the upper half. Repainting the planet
  // inside this clip hides the ring's far side, while the near side stays in front below. Radius,
  // colour and outline must equal the first drawing, or a seam would show across the middle.
  cairo_arc(cr, x, y, 62, kPi, 2 * kPi);
  cairo_clip(cr);
  cairo_arc(cr, x, y, 62, 0, 2 * kPi);
  toon(cr, 0xFF5070FF, 4);
  // Without this the highlight and the sparkles, which lie partly or wholly outside the upper half
  // disc, would be cut away.
  cairo_reset_clip(cr);
  shine(cr, x - 22, y - 26, 16, 9);
  star(cr, x + 84, y - 62, 4, 20, 6, 0);
  flat(cr, 0xFFFFFFFF, 0);
  star(cr, x - 96, y + 56, 4, 12, 4, 0);
  flat(cr, 0xFFFFFFFF, 0);
}

// ---- maps ----
// Coarse outlines of the continents (longitude, latitude), for the equirectangular world map.
const std::vector<std::vector<std::pair<double, double>>> kLand = {
    {{-168, 65}, {-140, 70}, {-95, 72},  {-80, 65},  {-60, 55},  {-55, 50},  {-66, 44}, {-76, 35}, {-81, 25},
     {-90, 29},  {-97, 26},  {-105, 20}, {-95, 16},  {-85, 10},  {-78, 8},   {-83, 15}, {-90, 15}, {-105, 22},
     {-112, 30}, {-118, 34}, {-124, 40}, {-125, 48}, {-135, 58}, {-150, 60}, {-165, 60}},
    {{-55, 60}, {-45, 60}, {-20, 70}, {-20, 80}, {-60, 82}, {-70, 76}, {-55, 70}},
    {{-80, 10},
     {-60, 10},
     {-50, 0},
     {-35, -5},
     {-38, -15},
     {-48, -25},
     {-58, -35},
     {-65, -42},
     {-70, -55},
     {-75, -50},
     {-72, -35},
     {-70, -18},
     {-80, -5}},
    {{-10, 36}, {-10, 44}, {-2, 48},  {-5, 58},  {5, 62},   {15, 70},  {30, 71},  {60, 70},
     {80, 73},  {100, 78}, {140, 72}, {180, 68}, {180, 62}, {160, 60}, {140, 55}, {135, 45},
     {122, 40}, {122, 30}, {110, 20}, {108, 12}, {100, 14}, {98, 8},   {104, 1},  {100, 6},
     {92, 22},  {80, 15},  {77, 8},   {72, 20},  {60, 25},  {57, 22},  {50, 28},  {44, 13},
     {35, 28},  {34, 32},  {27, 37},  {20, 40},  {12, 45},  {12, 38},  {5, 43},   {-5, 36}},
    {{-17, 21}, {-17, 14}, {-8, 5},   {5, 6},    {10, 4},   {9, -2},  {13, -12},
     {12, -18}, {18, -34}, {26, -34}, {33, -27}, {40, -15}, {40, -5}, {51, 12},
     {43, 12},  {35, 28},  {32, 31},  {20, 32},  {10, 37},  {-5, 36}, {-10, 30}},
    {{114, -22},
     {122, -18},
     {130, -12},
     {137, -12},
     {142, -11},
     {146, -18},
     {153, -26},
     {150, -37},
     {140, -38},
     {131, -31},
     {115, -34}},
    {{-5, 50}, {1, 51}, {-2, 56}, {-5, 58}, {-6, 54}},
    {{130, 31}, {141, 36}, {142, 43}, {139, 40}, {134, 34}},
    {{44, -25}, {50, -15}, {48, -13}, {44, -20}},
    {{95, 5}, {106, -6}, {115, -8}, {119, -4}, {110, 2}, {100, 3}},
    {{131, -1}, {141, -3}, {150, -10}, {140, -8}},
    {{166, -46}, {174, -41}, {178, -38}, {172, -34}, {170, -42}},
    {{-180, -70},
     {-120, -73},
     {-60, -64},
     {0, -70},
     {60, -67},
     {120, -66},
     {180, -70},
     {180, -90},
     {-180, -90}},
};

void worldmap(cairo_t* cr, const Cell& c) {
  cairo_pattern_t* sea = cairo_pattern_create_linear(0, 0, 0, c.h);
  cairo_pattern_add_color_stop_rgb(sea, 0, 0.05, 0.12, 0.3);
  cairo_pattern_add_color_stop_rgb(sea, 0.5, 0.08, 0.2, 0.45);
  cairo_pattern_add_color_stop_rgb(sea, 1, 0.05, 0.12, 0.3);
  paintWith(cr, sea);
  // Twelve columns and six rows give a line every 30 degrees. The lines are gathered into one path
  // and filled once, so the crossings are no brighter than the rest of the translucent grid.
  for (int k = 1; k < 12; ++k) cairo_rectangle(cr, k * c.w / 12, 0, 1, c.h);
  for (int k = 1; k < 6; ++k) cairo_rectangle(cr, 0, k * c.h / 6, c.w, 1);
  cairo_set_source_rgba(cr, 0.4, 0.7, 1, 0.18);
  cairo_fill(cr);
  for (const auto& shape : kLand) {
    // Closing a shape leaves the current point at its start. Dropping that point makes the next
    // line call begin a new outline instead of joining two land masses.
    cairo_new_sub_path(cr);
    // Longitude -180 to 180 maps to the width and latitude 90 to -90 to the height, with north on
    // top. On a 720 by 360 map the point (-168, 65) lands at (24, 50).
    for (const auto& [lon, lat] : shape) cairo_line_to(cr, (lon + 180) / 360 * c.w, (90 - lat) / 180 * c.h);
    cairo_close_path(cr);
  }
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  setColour(cr, 0xFF50B050);
  // The shapes are filled together before the shoreline is stroked, so no fill can cover a
  // neighbour's line. The fill must preserve the path for that stroke.
  cairo_fill_preserve(cr);
  setColour(cr, 0xFFB0F090);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
}

// The variable exists to make the call run during static initialisation. The strings are the keys
// by which drawings are looked up, so a renamed key must be changed wherever it is used.
const bool registered = registerArt({
    {"barFrame", barFrame},
    {"barFill", barFill},
    {"frame", frame},
    {"bubble", bubble},
    {"scoreboard", scoreboard},
    {"hudScore", hudScore},
    {"hudCounters", hudCounters},
    {"bannerPlate", bannerPlate},
    {"medal", medal},
    {"pointer", pointer},
    {"ring", ring},
    {"crosshair", crosshair},
    {"pushpin", pushpin},
    {"marker", marker},
    {"dashes", dashes},
    {"arrowHead", arrowHead},
    {"debugMark", debugMark},
    {"probe", probe},
    {"flag", flag},
    {"titleGlow", titleGlow},
    {"title", title},
    {"lineGlow", lineGlow},
    {"line", line},
    {"studioLogo", studioLogo},
    {"worldmap", worldmap},
});

}  // namespace
