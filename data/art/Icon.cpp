// The game's icon for the desktop's menus: the player's ship climbing out of a badge of deep space.
#include "Art.h"

namespace {

void appIcon(cairo_t* cr, const Cell& c) {
  const double s = c.w;  // square
  const double margin = s * 0.04;
  roundedRect(cr, margin, margin, s - 2 * margin, s - 2 * margin, s * 0.2);
  cairo_pattern_t* space = cairo_pattern_create_radial(s * 0.5, s * 0.35, 0, s * 0.5, s * 0.5, s * 0.75);
  addStop(space, 0, 0xFF34207A);
  addStop(space, 1, 0xFF080A24);
  fillWith(cr, space, true);
  setColour(cr, kInk);
  cairo_set_line_width(cr, s * 0.03);
  cairo_stroke(cr);

  // Stars only where they still read as stars.
  if (s >= 32) {
    Rng rng("icon");
    for (int i = 0; i < 14; ++i)
      glow(cr, rng.range(s * 0.15, s * 0.85), rng.range(s * 0.12, s * 0.88), s * rng.range(0.008, 0.02),
           0xE0FFFFFF, 1.6);
  }
  glow(cr, s * 0.5, s * 0.8, s * 0.16, 0xC060C8FF, 1.4);  // the exhaust's light

  const Params none;
  const Cell ship{0, 5, s * 0.78, s * 0.78, none};
  cairo_save(cr);
  cairo_translate(cr, (s - ship.w) / 2, (s - ship.h) / 2 - s * 0.02);
  findArt("ship")(cr, ship);
  cairo_restore(cr);
}

const bool registered = registerArt({{"appIcon", appIcon}});

}  // namespace
