/*
 * Packs textures into rows on a sheet of fixed width, draws each over a checkerboard with its
 * label and skin boxes, and writes a PNG. It runs in two passes, because the cairo surface needs
 * its height when it is created: the first pass places the entries and finds the total height, the
 * second draws them. Both walk the entries in the same order, so places[i] belongs to entries[i].
 */
#include "ContactSheet.h"

#include <algorithm>
#include <cmath>

#include "Art.h"

namespace {

constexpr int kSheetWidth = 2400;
constexpr int kLabel = 14;
constexpr int kGap = 10;

// Fonts have hundreds of small skins: twice the size keeps their numbers readable.
double scaleFor(const ImageSpec& layout) {
  if (layout.skins.size() > 100) return 2;
  // Long textures shrink to 512 pixels and tiny ones double: 1024x256 gets 0.5, 32x32 gets 2, and
  // a longest side from 64 to 512 stays at 1.
  double longest = std::max(layout.width, layout.height);
  return longest > 512 ? 512 / longest : (longest < 64 ? 2 : 1);
}

void checkerboard(cairo_t* cr, double w, double h) {
  cairo_set_source_rgb(cr, 0.08, 0.08, 0.14);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.14, 0.14, 0.22);
  // Odd rows start 8 pixels in, which makes the pattern alternate. The last squares are cut to the
  // area, so they don't spill over the neighbours.
  for (int y = 0; y < h; y += 8)
    for (int x = (y / 8) % 2 * 8; x < w; x += 16)
      cairo_rectangle(cr, x, y, std::min(8.0, w - x), std::min(8.0, h - y));
  cairo_fill(cr);
}

}  // namespace

void writeContactSheet(const std::string& path, const std::vector<SheetEntry>& entries) {
  // Flow layout: rows of textures, each with its names above.
  struct Place {
    double x, y, scale;
  };
  std::vector<Place> places;
  double x = kGap, y = kGap, rowHeight = 0;
  for (const auto& e : entries) {
    double s = scaleFor(*e.layout);
    // Narrow textures still take 120 pixels, to leave room for the label.
    double w = std::max(e.layout->width * s, 120.0), h = e.layout->height * s + kLabel;
    if (x + w > kSheetWidth - kGap) x = kGap, y += rowHeight + kGap, rowHeight = 0;
    places.push_back({x, y, s});
    x += w + kGap;
    rowHeight = std::max(rowHeight, h);
  }
  int height = static_cast<int>(y + rowHeight + kGap);
  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSheetWidth, height);
  cairo_t* cr = cairo_create(sheet);
  cairo_set_source_rgb(cr, 0.25, 0.25, 0.3);
  cairo_paint(cr);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  for (size_t i = 0; i < entries.size(); ++i) {
    const ImageSpec& layout = *entries[i].layout;
    const Place& at = places[i];
    cairo_save(cr);
    cairo_translate(cr, at.x, at.y);
    cairo_set_source_rgb(cr, 1, 1, 0.7);
    cairo_set_font_size(cr, 11);
    cairo_move_to(cr, 0, 11);
    std::string label;
    for (const auto& n : layout.names) label += (label.empty() ? "" : ", ") + n;
    label += "  " + std::to_string(layout.width) + "x" + std::to_string(layout.height);
    cairo_show_text(cr, label.c_str());
    cairo_translate(cr, 0, kLabel);
    checkerboard(cr, layout.width * at.scale, layout.height * at.scale);
    cairo_surface_t* image = toSurface(*entries[i].picture);
    cairo_save(cr);
    cairo_scale(cr, at.scale, at.scale);
    cairo_set_source_surface(cr, image, 0, 0);
    // The filter belongs to the current source pattern, so it has to follow the call that sets the
    // source. Nearest keeps enlarged pixels sharp.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(image);
    cairo_set_line_width(cr, 1);
    cairo_set_font_size(cr, layout.skins.size() > 100 ? 6 : 9);
    for (size_t k = 0; k < layout.skins.size(); ++k) {
      const SkinSpec& s = layout.skins[k];
      // Empty glyphs have nothing to outline, but still use up their number, so k stays the real
      // skin index.
      if (s.width == 0) continue;
      cairo_set_source_rgba(cr, 0.2, 1, 0.4, 0.8);
      // The half pixel puts a line of width 1 on whole pixels, inside the skin: left 10 and width
      // 20 at scale 1 run from 10.5 to 29.5, covering pixels 10 to 29.
      cairo_rectangle(cr, s.left * at.scale + 0.5, s.top * at.scale + 0.5, s.width * at.scale - 1,
                      s.height * at.scale - 1);
      cairo_stroke(cr);
      cairo_set_source_rgb(cr, 1, 0.5, 1);
      cairo_move_to(cr, s.left * at.scale + 2, s.top * at.scale + (layout.skins.size() > 100 ? 6 : 9));
      cairo_show_text(cr, std::to_string(k).c_str());
      // The point that lands on the owner's position: the centre less origin_adjust.
      if (layout.skins.size() <= 100) {
        double ox = (s.left + s.width / 2.0 - s.adjustX) * at.scale;
        double oy = (s.top + s.height / 2.0 - s.adjustY) * at.scale;
        cairo_set_source_rgb(cr, 1, 0.2, 0.2);
        cairo_move_to(cr, ox - 3, oy), cairo_line_to(cr, ox + 3, oy);
        cairo_move_to(cr, ox, oy - 3), cairo_line_to(cr, ox, oy + 3);
        cairo_stroke(cr);
      }
    }
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  cairo_surface_write_to_png(sheet, path.c_str());
  cairo_surface_destroy(sheet);
}
