// Drawing helpers: surfaces, colours, fonts and the emoji glyph cache.
#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Art.h"

namespace art {

// A new image surface starts fully transparent. Hinting is turned off so that glyph shapes and
// advances do not snap to whole pixels, and gray antialiasing avoids coloured edges on text that
// is later saved as plain pixels.
Surface::Surface(int w, int h) : w_(w), h_(h) {
  s_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cr_ = cairo_create(s_);
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cr_, o);
  cairo_font_options_destroy(o);
}

Surface::~Surface() {
  cairo_destroy(cr_);
  cairo_surface_destroy(s_);
}

// Returns the pixel as cairo holds it, with colour multiplied by alpha. The flush makes finished
// drawing visible in memory. x and y are not checked, so they must lie inside the surface.
uint32_t Surface::argb(int x, int y) const {
  cairo_surface_flush(s_);
  const unsigned char* d = cairo_image_surface_get_data(s_);
  const int stride = cairo_image_surface_get_stride(s_);
  // The stride counts bytes, so the row is found on the byte pointer before the cast.
  return reinterpret_cast<const uint32_t*>(d + size_t(y) * stride)[x];
}

// Drops alpha without dividing it out: half-transparent white, 0x80808080, becomes 0x808080, as if
// it lay on black. It is meant for pictures whose background has been painted opaque.
Rgb Surface::ToRgb() const {
  cairo_surface_flush(s_);
  Rgb out(w_, h_);
  const unsigned char* d = cairo_image_surface_get_data(s_);
  const int stride = cairo_image_surface_get_stride(s_);
  for (int y = 0; y < h_; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(d + size_t(y) * stride);
    for (int x = 0; x < w_; ++x) out.at(x, y) = row[x] & 0xFFFFFF;
  }
  return out;
}

// Overwrites pixels instead of blending and makes them opaque. Parts that fall outside the surface
// are skipped, so x0 and y0 may be negative.
void Surface::Put(const Rgb& img, int x0, int y0) {
  cairo_surface_flush(s_);
  unsigned char* d = cairo_image_surface_get_data(s_);
  const int stride = cairo_image_surface_get_stride(s_);
  for (int y = 0; y < img.h; ++y) {
    if (y0 + y < 0 || y0 + y >= h_) continue;
    uint32_t* row = reinterpret_cast<uint32_t*>(d + size_t(y0 + y) * stride);
    for (int x = 0; x < img.w; ++x) {
      if (x0 + x < 0 || x0 + x >= w_) continue;
      row[x0 + x] = 0xFF000000u | img.at(x, y);
    }
  }
  // Cairo must be told that its memory was changed directly, or later drawing may use old content.
  // The flush at the start is the other half of that rule.
  cairo_surface_mark_dirty(s_);
}

void SetColour(cairo_t* cr, uint32_t rgb, double alpha) {
  cairo_set_source_rgba(cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, alpha);
}

// Moves each channel from a to b by the fraction t and rounds: black to white at 0.25 gives 63.75,
// so 0x404040. A t outside 0..1 runs past the ends and is clamped to 0..255.
uint32_t Mix(uint32_t a, uint32_t b, double t) {
  uint32_t out = 0;
  for (int sh = 0; sh <= 16; sh += 8) {
    const double ca = (a >> sh) & 255, cb = (b >> sh) & 255;
    const int c = static_cast<int>(std::lround(ca + (cb - ca) * t));
    out |= uint32_t(c < 0 ? 0 : c > 255 ? 255 : c) << sh;
  }
  return out;
}

// Adds to the current path without drawing. The new sub-path keeps a stray line from joining the
// previous shape, so several rectangles can be gathered and filled together. The arcs run
// clockwise, and cairo joins them with the straight sides. r should be at most half the shorter
// side.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void StitchedRect(cairo_t* cr, double x, double y, double w, double h, double r, uint32_t rgb, double alpha,
                  double lineWidth, double on, double off) {
  SetColour(cr, rgb, alpha);
  cairo_set_line_width(cr, lineWidth);
  double dash[2] = {on, off};
  cairo_set_dash(cr, dash, 2, 0);
  RoundedRect(cr, x, y, w, h, r);
  cairo_stroke(cr);
  // The dash belongs to the context, so it is cleared here or every later stroke would be dashed
  // too. The colour and line width do stay changed.
  cairo_set_dash(cr, nullptr, 0, 0);
}

// Sets the source and draws nothing; the caller paints or fills afterwards. Above y0 the colour
// stays a and below y1 it stays b.
void VGradient(cairo_t* cr, double y0, double y1, uint32_t a, uint32_t b) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgb(g, 0, ((a >> 16) & 255) / 255.0, ((a >> 8) & 255) / 255.0, (a & 255) / 255.0);
  cairo_pattern_add_color_stop_rgb(g, 1, ((b >> 16) & 255) / 255.0, ((b >> 8) & 255) / 255.0, (b & 255) / 255.0);
  cairo_set_source(cr, g);
  // The context keeps its own reference to the pattern, so this one can be released at once.
  cairo_pattern_destroy(g);
}

// The shadow is drawn first and shifted down by drop; the paper then hides all of it but a strip
// along the lower edge.
void PaperPlate(cairo_t* cr, double x, double y, double w, double h, double r, double drop) {
  SetColour(cr, 0x2A0F30, 0.25);
  RoundedRect(cr, x, y + drop, w, h, r);
  cairo_fill(cr);
  SetColour(cr, kPaper);
  RoundedRect(cr, x, y, w, h, r);
  cairo_fill(cr);
}

namespace {

const char* const kBoldPath = "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf";
const char* const kRegularPath = "/usr/share/fonts/opentype/comic-neue/ComicNeue-Regular.otf";
const char* const kEmojiPath = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

// Also serves as the flag that InitFonts has already run.
FT_Library g_ft = nullptr;
cairo_font_face_t* g_bold = nullptr;
cairo_font_face_t* g_regular = nullptr;
// Kept beside the cairo face because looking up a glyph index needs the FreeType face itself.
FT_Face g_emojiFace = nullptr;
cairo_font_face_t* g_emoji = nullptr;
// Cropped glyphs by code point. Entries are not removed, so references handed out by EmojiGlyph
// stay valid while the program runs.
std::map<uint32_t, std::unique_ptr<Surface>> g_glyphs;

// A font that cannot be opened ends the program, so callers need no null check. g_ft must be set
// up first.
FT_Face LoadFace(const char* path) {
  FT_Face face = nullptr;
  if (FT_New_Face(g_ft, path, 0, &face) != 0) {
    std::fprintf(stderr, "artgen: cannot load font %s\n", path);
    std::exit(1);
  }
  return face;
}

}  // namespace

// Must run before UseFont or EmojiGlyph, which read these globals without checking them; repeated
// calls do nothing. The FreeType faces stay open because the cairo faces go on using them.
void InitFonts() {
  if (g_ft) return;
  FT_Init_FreeType(&g_ft);
  g_bold = cairo_ft_font_face_create_for_ft_face(LoadFace(kBoldPath), 0);
  g_regular = cairo_ft_font_face_create_for_ft_face(LoadFace(kRegularPath), 0);
  g_emojiFace = LoadFace(kEmojiPath);
  g_emoji = cairo_ft_font_face_create_for_ft_face(g_emojiFace, FT_LOAD_COLOR);
}

void UseFont(cairo_t* cr, Font f, double size) {
  cairo_set_font_face(cr, f == Font::Bold ? g_bold : g_regular);
  cairo_set_font_size(cr, size);
}

// Measures the advance, not the ink, so spaces at the ends count. The result depends on the font
// set on the context, so UseFont comes first.
double TextWidth(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  return e.x_advance;
}

// cx is the middle of the text and y its baseline.
double TextCentred(cairo_t* cr, const std::string& text, double cx, double y) {
  const double w = TextWidth(cr, text);
  cairo_move_to(cr, cx - w / 2, y);
  cairo_show_text(cr, text.c_str());
  return w;
}

void TextOutlined(cairo_t* cr, const std::string& text, double cx, double y, uint32_t fill, uint32_t line,
                  double lineWidth) {
  const double w = TextWidth(cr, text);
  cairo_new_path(cr);
  cairo_move_to(cr, cx - w / 2, y);
  cairo_text_path(cr, text.c_str());
  SetColour(cr, line);
  cairo_set_line_width(cr, lineWidth);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The outline is stroked first and the fill laid over its inner half, so a lineWidth of 5 shows
  // about 2.5 pixels outside the letters.
  cairo_stroke_preserve(cr);
  SetColour(cr, fill);
  cairo_fill(cr);
}

// Fills each line with as many words as fit the width in the current font. Runs of spaces count as
// one, and a word wider than the whole line gets a line of its own, unbroken.
std::vector<std::string> Wrap(cairo_t* cr, const std::string& text, double width) {
  std::vector<std::string> lines;
  std::string line, word;
  auto flush = [&]() {
    if (word.empty()) return;
    const std::string tryLine = line.empty() ? word : line + " " + word;
    // The test for an empty line keeps a too-wide first word from pushing out a blank line before
    // it.
    if (!line.empty() && TextWidth(cr, tryLine) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = tryLine;
    }
    word.clear();
  };
  for (char c : text) {
    if (c == ' ') {
      flush();
    } else if (c == '\n') {
      flush();
      // A newline ends the line even when nothing is on it, so two in a row leave a blank line.
      // One at the very end adds no extra line.
      lines.push_back(line);
      line.clear();
    } else {
      word += c;
    }
  }
  flush();
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Draws a glyph on first use and answers from the cache after that. A code point the font lacks
// ends the program.
const Surface& EmojiGlyph(uint32_t cp) {
  auto it = g_glyphs.find(cp);
  if (it != g_glyphs.end()) return *it->second;
  const unsigned long glyph = FT_Get_Char_Index(g_emojiFace, cp);
  if (glyph == 0) {
    std::fprintf(stderr, "artgen: the emoji font has no glyph for U+%04X\n", cp);
    std::exit(1);
  }
  // Draw at the native strike (109 ppem, 136 x 128 boxes), then crop to the ink.
  const int box = 180;
  Surface full(box, box);
  cairo_set_font_face(full.cr(), g_emoji);
  cairo_set_font_size(full.cr(), 109);
  cairo_glyph_t g{glyph, 20, 140};
  cairo_show_glyphs(full.cr(), &g, 1);
  // The bounds start inside out, so the first inked pixel sets all four, and x1 stays -1 if there
  // is none.
  int x0 = box, y0 = box, x1 = -1, y1 = -1;
  for (int y = 0; y < box; ++y) {
    for (int x = 0; x < box; ++x) {
      if ((full.argb(x, y) >> 24) > 8) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
    }
  }
  if (x1 < 0) {
    std::fprintf(stderr, "artgen: empty emoji glyph U+%04X\n", cp);
    std::exit(1);
  }
  // Both bounds are inclusive, hence the + 1: ink from 22 to 157 is 136 pixels wide.
  auto crop = std::make_unique<Surface>(x1 - x0 + 1, y1 - y0 + 1);
  cairo_set_source_surface(crop->cr(), full.get(), -x0, -y0);
  cairo_paint(crop->cr());
  cairo_surface_flush(crop->get());
  // Taken before the move: the pointer changes owner, but the Surface stays where it is.
  const Surface& ref = *crop;
  g_glyphs[cp] = std::move(crop);
  return ref;
}

// size is the longer side of the cropped glyph, and (cx, cy) its middle. A 136 x 128 crop at size
// 68 is scaled by 0.5 and drawn 68 x 64.
void DrawEmoji(cairo_t* cr, uint32_t cp, double cx, double cy, double size) {
  const Surface& g = EmojiGlyph(cp);
  const double scale = size / std::max(g.w(), g.h());
  cairo_save(cr);
  cairo_translate(cr, cx - g.w() * scale / 2, cy - g.h() * scale / 2);
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, g.get(), 0, 0);
  // The filter belongs to the source pattern, so it has to be set after the source is chosen.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
}

Rgb Crop(const Rgb& img, int x0, int y0, int w, int h) {
  Rgb out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Positions outside the picture repeat its nearest edge pixel: with x0 = -2, output columns
      // 0, 1 and 2 all read column 0. img must not be empty.
      const int sx = std::min(std::max(x0 + x, 0), img.w - 1), sy = std::min(std::max(y0 + y, 0), img.h - 1);
      out.at(x, y) = img.at(sx, sy);
    }
  return out;
}

// Pixels equal to key are left out and the target shows through; a negative key copies everything.
// The 64-bit type leaves room for negative values beside every 32-bit colour.
void Paste(Rgb& dst, const Rgb& src, int x0, int y0, int64_t key) {
  for (int y = 0; y < src.h; ++y) {
    if (y0 + y < 0 || y0 + y >= dst.h) continue;
    for (int x = 0; x < src.w; ++x) {
      if (x0 + x < 0 || x0 + x >= dst.w) continue;
      const uint32_t c = src.at(x, y);
      if (key >= 0 && c == uint32_t(key)) continue;
      dst.at(x0 + x, y0 + y) = c;
    }
  }
}

}  // namespace art
