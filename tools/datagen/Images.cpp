/*
 * Draws the skins of an image one after another onto a shared surface and turns it into a picture,
 * and separately writes the same rectangles out as skin text. Both walk the skins in list order,
 * so a skin's place in that list is its number.
 */
#include "Images.h"

#include <sstream>

#include "Art.h"

Picture renderImage(const ImageSpec& spec) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, spec.width, spec.height);
  cairo_t* cr = cairo_create(surface);
  for (const auto& skin : spec.skins) {
    cairo_save(cr);
    cairo_translate(cr, skin.left, skin.top);
    // Each drawing works from its own corner at 0, 0 and is clipped to its rectangle, so it can't
    // spill into a neighbour. The restore undoes both.
    cairo_rectangle(cr, 0, 0, skin.width, skin.height);
    cairo_clip(cr);
    Cell cell{skin.index, skin.count, static_cast<double>(skin.width), static_cast<double>(skin.height),
              skin.params};
    // Set for every skin, so that one skin's ink does not carry over to the next.
    setInk(skin.params.colour("ink", kInk));
    findArt(skin.art)(cr, cell);
    cairo_restore(cr);
  }
  // A cairo context keeps its first error and ignores later drawing, so one check after the loop
  // covers all skins.
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(spec.file + ": " + cairo_status_to_string(cairo_status(cr)));
  cairo_destroy(cr);
  Picture picture = fromSurface(surface);
  cairo_surface_destroy(surface);
  std::string bleed = spec.params.str("bleed", "edge");
  if (bleed == "edge")
    bleedTransparent(picture, 0xFFFFFF);
  else
    clearTransparent(picture, bleed == "black" ? 0 : 0xFFFFFF);
  return picture;
}

std::string skinDescription(const ImageSpec& spec) {
  if (spec.skins.size() == 1) {
    const SkinSpec& s = spec.skins[0];
    if (s.left == 0 && s.top == 0 && s.width == spec.width && s.height == spec.height && s.adjustX == 0 &&
        s.adjustY == 0)
      return "";
  }
  std::ostringstream ini;
  // The number is i and not the skin's index, which starts again at 0 in each group.
  for (size_t i = 0; i < spec.skins.size(); ++i) {
    const SkinSpec& s = spec.skins[i];
    ini << "[Skin " << i << "]\n"
        << "left=" << s.left << "\ntop=" << s.top << "\nwidth=" << s.width << "\nheight=" << s.height << "\n";
    if (s.adjustX != 0) ini << "origin_adjust_x=" << s.adjustX << "\n";
    if (s.adjustY != 0) ini << "origin_adjust_y=" << s.adjustY << "\n";
  }
  return ini.str();
}
