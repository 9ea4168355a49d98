// The "svg" routine: draws data/svg/FILE into the skin, with {name} placeholders taken from the
// manifest line, optionally turned a step further in each cell of a group.
#include <librsvg/rsvg.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "Art.h"

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Fills each {key} from the cell's parameters, with {i} standing for the cell's index. Every
// opening brace counts as a placeholder, so an SVG file cannot hold a style block. The search
// starts over after each replacement, so a placeholder inside a value is filled too.
std::string substitute(std::string svg, const Params& params, const Cell& cell) {
  for (size_t open; (open = svg.find('{')) != std::string::npos;) {
    size_t close = svg.find('}', open);
    std::string key = svg.substr(open + 1, close - open - 1);
    std::string value = key == "i" ? std::to_string(cell.index) : params.str(key, "");
    if (value.empty() && key != "i") throw std::runtime_error("svg: no value for {" + key + "}");
    svg.replace(open, close - open + 1, value);
  }
  return svg;
}

void drawSvg(cairo_t* cr, const Cell& cell) {
  std::string svg = substitute(readFile(dataDir() + "/svg/" + cell.p.str("file")), cell.p, cell);
  GError* error = nullptr;
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
  if (!handle) throw std::runtime_error("svg " + cell.p.str("file") + ": " + error->message);
  cairo_save(cr);
  // Moves the origin to the middle of the cell, so that turn and flip leave the centre in place.
  // Cairo applies the latest transform first: the drawing is flipped, then turned.
  cairo_translate(cr, cell.w / 2, cell.h / 2);
  cairo_rotate(cr, cell.p.num("turn", 0) * kPi / 180 * cell.cycle() * cell.count / std::max(1, cell.count));
  if (cell.p.num("flip", 0) != 0) cairo_scale(cr, -1, 1);
  cairo_translate(cr, -cell.w / 2, -cell.h / 2);
  RsvgRectangle viewport{0, 0, cell.w, cell.h};
  if (!rsvg_handle_render_document(handle, cr, &viewport, &error))
    throw std::runtime_error("svg " + cell.p.str("file") + ": " + error->message);
  cairo_restore(cr);
  g_object_unref(handle);
}

// The initialiser does the registering, so nothing has to call this code by name. "blank" draws
// nothing and leaves its cell as it was.
const bool registered = registerArt({{"svg", drawSvg}, {"blank", [](cairo_t*, const Cell&) {}}});

}  // namespace
