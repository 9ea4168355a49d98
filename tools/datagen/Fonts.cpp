/*
 * Draws a range of character codes from one font into a single texture and lists their rectangles
 * as skin text. renderFont sets up a GlyphMaker, which takes the baseline and cell height from the
 * font's own metrics, then asks it for one glyph per code and packs the bitmaps onto shelves.
 * Every code gets a skin, even one without pixels, because the skin number is the code less the
 * first code. Each bitmap passes to renderFont, which frees it once it is painted.
 */
#include "Fonts.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "Art.h"

namespace {

// Windows-1252 code points of the codes 128 to 159 (0 = no character).
constexpr uint32_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The accent marks that composed letters borrow: cropped tight to the mark.
const std::set<int> kAccents = {96, 136, 152, 168, 176, 180};
// The cedilla hangs below its letter, so make() keeps its full cell instead of ending it at the
// baseline or the ink.
constexpr int kCedilla = 184;
// 127 is a control code without a character of its own, so it is free to carry the dotless i, the
// base for accented forms.
constexpr int kDotlessI = 127;

// Codes that the fonts compose from a base letter and an accent, so their own skins go unused.
bool composed(int code) {
  // Built on the first call and kept. The codes erased from 192 to 255 are letters and signs that
  // are not a base plus an accent, such as 198 (AE), 215 (multiplication sign) and 223 (sharp s),
  // so they need their own glyphs.
  static const std::set<int> codes = [] {
    std::set<int> s = {159};
    for (int c = 192; c <= 255; ++c) s.insert(c);
    for (int c : {198, 208, 215, 216, 222, 223, 230, 240, 247, 248, 254}) s.erase(c);
    return s;
  }();
  return codes.count(code) != 0;
}

// Returns 0 where there is no character, which make() turns into an empty glyph. The special codes
// must be tested before the last line, which would pass them through unchanged; that line is right
// for the rest because Unicode matches Windows-1252 from 160 to 255 and in ASCII.
uint32_t codePoint(int code) {
  if (code == kDotlessI) return 0x131;
  if (code == 176) return 0x2DA;  // the ring above, not the larger degree sign
  if (code >= 128 && code < 160) return kCp1252High[code - 128];
  if (code < 32) return 0;
  return static_cast<uint32_t>(code);
}

// Handles code points up to 0xFFFF, which covers all that codePoint returns. The euro sign 0x20AC
// takes the three-byte branch and becomes E2 82 AC. The shifts bind tighter than & and |, so the
// expressions need no more brackets.
std::string utf8(uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | cp >> 6);
    s += static_cast<char>(0x80 | (cp & 63));
  } else {
    s += static_cast<char>(0xE0 | cp >> 12);
    s += static_cast<char>(0x80 | (cp >> 6 & 63));
    s += static_cast<char>(0x80 | (cp & 63));
  }
  return s;
}

struct Style {
  double px;       // font size
  int capTop;      // rows above the capitals (room for the accents that reach down)
  double outline;  // width of the dark rim, 0 for none
  // Only used when outline is above 0.
  uint32_t rim;
};

// The symbols of codes 1 to 9 that the menus use, drawn in a box of size s with the baseline at s.
void drawSymbol(cairo_t* cr, int code, double s, double stroke) {
  // The colour is left to the caller, so that symbol() can draw the same shape twice, first as a
  // wide rim and then in white.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, stroke);
  // With tail set, the three points close into a filled triangle; without it they stay an open,
  // stroked chevron.
  auto arrow = [&](double dir, bool tail) {  // dir +1 points right
    double c = s / 2;
    cairo_move_to(cr, c - dir * s * 0.3, s * 0.2);
    cairo_line_to(cr, c + dir * s * 0.15, s * 0.5);
    cairo_line_to(cr, c - dir * s * 0.3, s * 0.8);
    if (tail) {
      cairo_close_path(cr);
      cairo_fill(cr);
    } else {
      cairo_stroke(cr);
    }
  };
  switch (code) {
    case 1:  // check mark
      cairo_move_to(cr, s * 0.12, s * 0.55);
      cairo_line_to(cr, s * 0.4, s * 0.85);
      cairo_line_to(cr, s * 0.9, s * 0.15);
      cairo_stroke(cr);
      break;
    case 2:  // cross
    case 8:  // multiplication sign, smaller
    {
      // The margin on each side as a share of the box: at s = 20 the cross runs from 3 to 17, the
      // smaller sign from 5.6 to 14.4.
      double m = code == 2 ? 0.15 : 0.28;
      cairo_move_to(cr, s * m, s * m);
      cairo_line_to(cr, s * (1 - m), s * (1 - m));
      cairo_move_to(cr, s * (1 - m), s * m);
      cairo_line_to(cr, s * m, s * (1 - m));
      cairo_stroke(cr);
      break;
    }
    case 3:  // a star, spare
      star(cr, s / 2, s * 0.55, 5, s * 0.48, s * 0.2, 0);
      cairo_fill(cr);
      break;
    case 4:
      arrow(-1, true);
      break;
    case 5:
      arrow(1, true);
      break;
    case 6:  // back: a hooked arrow pointing left
      cairo_move_to(cr, s * 0.85, s * 0.85);
      cairo_line_to(cr, s * 0.85, s * 0.45);
      cairo_curve_to(cr, s * 0.85, s * 0.3, s * 0.75, s * 0.3, s * 0.6, s * 0.3);
      cairo_line_to(cr, s * 0.2, s * 0.3);
      cairo_stroke(cr);
      cairo_move_to(cr, s * 0.4, s * 0.08);
      cairo_line_to(cr, s * 0.15, s * 0.3);
      cairo_line_to(cr, s * 0.4, s * 0.52);
      cairo_stroke(cr);
      break;
    case 7:  // next: a bold arrow pointing right
      cairo_move_to(cr, s * 0.1, s * 0.5);
      cairo_line_to(cr, s * 0.75, s * 0.5);
      cairo_stroke(cr);
      arrow(1, false);
      break;
    case 9:  // help: a question mark in a ring
      cairo_arc(cr, s / 2, s / 2, s * 0.45, 0, 2 * kPi);
      // Stroking clears the path. Without that, cairo would join the ring to what follows, and the
      // hook to the dot below, with a straight line.
      cairo_stroke(cr);
      cairo_move_to(cr, s * 0.36, s * 0.38);
      cairo_curve_to(cr, s * 0.36, s * 0.18, s * 0.66, s * 0.18, s * 0.66, s * 0.38);
      cairo_curve_to(cr, s * 0.66, s * 0.5, s * 0.5, s * 0.5, s * 0.5, s * 0.62);
      cairo_stroke(cr);
      cairo_arc(cr, s / 2, s * 0.78, stroke * 0.6, 0, 2 * kPi);
      cairo_fill(cr);
      break;
    default:
      break;
  }
}

// The receiver of a glyph owns its bitmap and must destroy it. A glyph without pixels has width 0
// but still a height.
struct Glyph {
  int code = 0;
  cairo_surface_t* bitmap = nullptr;  // null for a glyph without pixels
  int width = 0, height = 0;
};

// Holds the font face, the rendering options and the metrics that all glyphs of one texture share.
// It owns its cairo handles and releases them in the destructor, so it must not be copied: two
// copies would release the same handles twice.
class GlyphMaker {
 public:
  GlyphMaker(const std::string& fontFile, const Style& style) : style_(style) {
    // cairo keeps font faces past their last use, keyed by the FreeType face: the FreeType face must
    // live as long as cairo's, or a later face at the same address would find the old glyphs.
    static FT_Library library = [] {
      // Runs once, for the first font, and the library then stays open for the rest of the
      // process. If it throws, the next construction tries again.
      FT_Library l = nullptr;
      if (FT_Init_FreeType(&l)) throw std::runtime_error("cannot start FreeType");
      return l;
    }();
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontFile.c_str(), 0, &face))
      throw std::runtime_error("cannot load font " + fontFile);
    cairoFace_ = cairo_ft_font_face_create_for_ft_face(face, 0);
    // Only the address of the key matters. It ties the FreeType face to cairo's, so FT_Done_Face
    // runs when cairo frees its face and not when this object goes away.
    static cairo_user_data_key_t faceKey;
    cairo_font_face_set_user_data(cairoFace_, &faceKey, face,
                                  [](void* f) { FT_Done_Face(static_cast<FT_Face>(f)); });
    options_ = cairo_font_options_create();
    cairo_font_options_set_antialias(options_, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options_, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options_, CAIRO_HINT_METRICS_ON);
    // Metrics from a scratch surface: the capital height sets the baseline.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    // The same context setup as for drawing, so that size and hinting agree with the glyphs
    // measured here.
    cairo_t* cr = context(scratch);
    cairo_text_extents_t e;
    cairo_text_extents(cr, "H", &e);
    // y_bearing is negative for ink above the baseline, so its negation is the height of the H.
    // With capTop 4, an H of 12 and an outline of 1.5, the baseline is 4 + round(13.5) = 18; a
    // descent of 4 then adds ceil(5.5) = 6 and gives a cell of 24.
    baseline_ = style_.capTop + static_cast<int>(std::lround(-e.y_bearing + style_.outline));
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    cell_ = baseline_ + static_cast<int>(std::ceil(fe.descent + style_.outline));
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
  }
  ~GlyphMaker() {
    cairo_font_options_destroy(options_);
    cairo_font_face_destroy(cairoFace_);
  }
  int cell() const { return cell_; }
  int baseline() const { return baseline_; }

  Glyph make(int code, bool withComposites) {
    Glyph g{code};
    // Must come before the lookup: codePoint gives 0 below 32, which would turn the symbols into
    // empty glyphs.
    if (code >= 1 && code <= 9) return symbol(code);
    uint32_t cp = codePoint(code);
    if (cp == 0 || code == 32 || (!withComposites && composed(code))) {
      // Width stays 0 and there is no bitmap, so such a code takes no room in the texture.
      g.height = baseline_;
      return g;
    }
    // Draw the character on a roomy canvas at a known pen position, then crop.
    const int pad = static_cast<int>(style_.px);
    int canvasW = static_cast<int>(style_.px * 3) + 2 * pad, canvasH = cell_ + 2 * pad;
    cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, canvasW, canvasH);
    cairo_t* cr = context(canvas);
    std::string text = utf8(cp);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    // A negative bearing means ink left of the pen, so the pen moves right by that much, rounded
    // up: -1.3 moves it by 2. Nothing then falls left of pad, where the crop starts. A positive
    // bearing is left alone and stays as space inside the glyph.
    double penX = pad + std::max(0.0, -std::floor(e.x_bearing)) + style_.outline;
    cairo_move_to(cr, penX, pad + baseline_);
    // A path instead of plain text, because paint() strokes and fills the same outline.
    cairo_text_path(cr, text.c_str());
    paint(cr);
    cairo_destroy(cr);
    // The width follows the pen's advance and not the ink, so the spacing around a letter is part
    // of its bitmap.
    int left = pad, right = static_cast<int>(std::ceil(penX + e.x_advance + style_.outline));
    int top = pad, bottom = pad + cell_;
    int inkL, inkT, inkR, inkB;
    bool ink = inkBox(canvas, inkL, inkT, inkR, inkB);
    if (kAccents.count(code) && ink) {
      // An accent loses its spacing and its place above the baseline; only the mark itself is
      // left.
      left = inkL, right = inkR, top = inkT, bottom = inkB;
    } else if (code != kCedilla) {
      // Ink past the advance widens the glyph, but short ink never narrows it.
      if (ink) right = std::max(right, inkR);
      // Top stays at pad, so the baseline falls on the same row in all these glyphs. Only the
      // bottom varies: with a baseline of 18, a letter without a descender is 18 high, and one
      // whose ink reaches row 22 is 22 high.
      bottom = pad + std::max(baseline_, ink ? inkB - pad : 0);
    }
    g.width = right - left;
    g.height = bottom - top;
    g.bitmap = crop(canvas, left, top, g.width, g.height);
    cairo_surface_destroy(canvas);
    return g;
  }

 private:
  // The caller destroys the returned context.
  cairo_t* context(cairo_surface_t* surface) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_font_face(cr, cairoFace_);
    cairo_set_font_size(cr, style_.px);
    cairo_set_font_options(cr, options_);
    return cr;
  }

  // White letters, with a dark rim when the style asks for one.
  void paint(cairo_t* cr) {
    if (style_.outline > 0) {
      setColour(cr, style_.rim);
      // The stroke is centred on the outline, so half of it lies inside the letter, where the
      // white fill covers it. Twice the width leaves the full outline visible outside. The path
      // has to be preserved for that fill.
      cairo_set_line_width(cr, 2 * style_.outline);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_stroke_preserve(cr);
    }
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
  }

  Glyph symbol(int code) {
    // The box reaches from capTop down to the baseline, so symbols stand about as high as
    // capitals. With a baseline of 18, capTop 4 and an outline of 1.5, s is 14, o is 2 and the
    // bitmap is 20 by 20.
    int s = baseline_ - style_.capTop;
    int o = static_cast<int>(std::ceil(style_.outline));
    Glyph g{code};
    g.width = s + 2 * o + 2;
    g.height = baseline_ + o;
    g.bitmap = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, g.width, g.height);
    cairo_t* cr = cairo_create(g.bitmap);
    cairo_translate(cr, o + 1, style_.capTop);
    double stroke = std::max(1.5, style_.px / 8);
    if (style_.outline > 0) {
      cairo_push_group(cr);
      setColour(cr, style_.rim);
      drawSymbol(cr, code, s, stroke + 2 * style_.outline);
      cairo_pop_group_to_source(cr);
      cairo_paint(cr);
    }
    // After the rim the source is the painted group, so white has to be set again.
    cairo_set_source_rgb(cr, 1, 1, 1);
    drawSymbol(cr, code, s, stroke);
    cairo_destroy(cr);
    return g;
  }

  // Finds the pixels with any alpha at all, faint antialiased edges included. r and b lie one past
  // the last inked pixel, so r - l is the width. When it returns false the four values are not a
  // usable box.
  static bool inkBox(cairo_surface_t* s, int& l, int& t, int& r, int& b) {
    // Cairo may hold back drawing, so it must be flushed before the pixels are read directly.
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    // The stride is in bytes and can be more than 4 * w, so rows are found in bytes before the
    // cast to pixels.
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    l = w, t = h, r = -1, b = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (reinterpret_cast<const uint32_t*>(data + y * stride)[x] >> 24) {
          l = std::min(l, x), t = std::min(t, y), r = std::max(r, x + 1), b = std::max(b, y + 1);
        }
    return r >= 0;
  }

  static cairo_surface_t* crop(cairo_surface_t* s, int x, int y, int w, int h) {
    // The null matches what Glyph means by having no pixels, and renderFont skips painting for it.
    if (w <= 0 || h <= 0) return nullptr;
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(out);
    // The negative offset brings the pixel at (x, y) to the corner of the new surface.
    cairo_set_source_surface(cr, s, -x, -y);
    cairo_paint(cr);
    cairo_destroy(cr);
    return out;
  }

  Style style_;
  cairo_font_face_t* cairoFace_ = nullptr;
  cairo_font_options_t* options_ = nullptr;
  // Rows from the top of a cell to the baseline, and the cell's full height. Both are set once in
  // the constructor, before any glyph is made.
  int baseline_ = 0, cell_ = 0;
};

}  // namespace

FontTexture renderFont(const FontSpec& spec) {
  const Params& p = spec.params;
  Style style{p.num("px"), static_cast<int>(p.num("capTop")), p.num("outline", 0), p.colour("rim", kInk)};
  GlyphMaker maker("/usr/share/fonts/truetype/dejavu/" + p.str("face") + ".ttf", style);
  int first = static_cast<int>(p.num("first")), last = static_cast<int>(p.num("last"));
  bool withComposites = p.num("composites", 0) != 0;

  FontTexture out;
  out.layout.file = spec.file;
  out.layout.names = spec.names;
  out.layout.width = spec.width;
  out.layout.height = spec.height;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, spec.width, spec.height);
  cairo_t* cr = cairo_create(surface);
  // Shelves as high as the tallest glyph, one pixel apart so that filtering keeps them apart;
  // each glyph goes on the first shelf with room left.
  const int shelf = maker.cell() + 1;
  // Rounded up, so the last shelf may be cut short: a height of 256 with shelves of 25 gives 11,
  // the last with only 6 rows. full() also checks the height, so only glyphs low enough go there.
  // Each entry is the next free x on its shelf.
  std::vector<int> shelfEnd((spec.height + shelf - 1) / shelf, 0);
  std::ostringstream ini;
  for (int code = first; code <= last; ++code) {
    Glyph g = maker.make(code, withComposites);
    // A glyph without a bitmap keeps this rectangle at 0, 0.
    SkinSpec skin{0, 0, g.width, g.height};
    if (g.bitmap) {
      size_t row = 0;
      auto full = [&](size_t r) {
        return shelfEnd[r] + g.width > spec.width || static_cast<int>(r) * shelf + g.height > spec.height;
      };
      while (row < shelfEnd.size() && full(row)) ++row;
      if (row == shelfEnd.size())
        throw std::runtime_error(spec.file + ": the glyphs do not fit (at code " + std::to_string(code) +
                                 ")");
      skin.left = shelfEnd[row], skin.top = static_cast<int>(row) * shelf;
      cairo_set_source_surface(cr, g.bitmap, skin.left, skin.top);
      cairo_paint(cr);
      cairo_surface_destroy(g.bitmap);
      // The extra pixel is the sideways gap, like the one between shelves.
      shelfEnd[row] += g.width + 1;
    }
    out.layout.skins.push_back(skin);
    ini << "[Skin " << code - first << "]\nleft=" << skin.left << "\ntop=" << skin.top
        << "\nwidth=" << skin.width << "\nheight=" << skin.height << "\n";
  }
  cairo_destroy(cr);
  out.picture = fromSurface(surface);
  cairo_surface_destroy(surface);
  // Any value other than black, or none at all, gives white.
  clearTransparent(out.picture, p.str("bleed", "white") == "black" ? 0 : 0xFFFFFF);
  out.ini = ini.str();
  return out;
}
