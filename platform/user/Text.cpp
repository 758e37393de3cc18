// Text in the layer's plain system look, rendered with FreeType into surface device contexts.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <mutex>
#include <string>

#include "gdi/GdiInternal.h"
#include "UserState.h"
#include "kernel/FileHooks.h"
#include "kernel/Trace.h"

namespace {

// Finds one sans-serif font, renders its characters on first use and blends them into surface
// device contexts; text is measured and wrapped with the same glyph advances. Measuring and
// drawing share one cached font and its glyph map, so FontLock must be held around TheFont and
// GlyphFor. The lock is not recursive, which is why WrapText calls TextWidth without holding it.
// When no font opens, the default metrics still give a layout, but nothing is drawn.
constexpr int kPixelSize = 13;

// alpha holds width * height coverage bytes without row padding; left and top place the bitmap
// relative to the pen and the baseline.
struct Glyph {
  int width = 0, height = 0, left = 0, top = 0, advance = 0;
  std::vector<uint8_t> alpha;
};

struct Font {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  int ascent = 11;
  int height = 16;
  std::map<unsigned, Glyph> glyphs;
};

// The file and face index fontconfig gives for the desktop's plain sans-serif; false when it has none.
bool SansSerifFile(std::string* file, int* index) {
  // A configuration of its own, destroyed after the question: nothing of fontconfig stays behind.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return false;
  bool found = false;
  if (FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:style=Regular"))) {
    // FcFontMatch expects a pattern that has been through both substitutions.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcChar8* path = nullptr;
    // path points into match, so it is copied to *file before match is destroyed.
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
      *file = reinterpret_cast<const char*>(path);
      if (FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch) *index = 0;
      found = true;
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
  }
  FcConfigDestroy(config);
  return found;
}

// Opened once and never freed. A failure is kept too: later calls get the same Font with a null
// face and do not try again.
Font& TheFont() {
  static Font* font = [] {
    Font* f = new Font();
    if (FT_Init_FreeType(&f->library) != 0) {
      tsy::Trace("user", "FreeType cannot start; text is not drawn");
      return f;
    }
    std::string path;
    int index = 0;
    tsy::kernel::MemoryFile held;  // a font the kernel holds in memory is read from there
    // FreeType reads a memory face straight from the given buffer, so held.data has to stay valid
    // as long as the face.
    const bool opened =
        SansSerifFile(&path, &index) &&
        (tsy::kernel::FindMemoryFile(path, &held)
             ? FT_New_Memory_Face(f->library, held.data, static_cast<FT_Long>(held.size), index, &f->face)
             : FT_New_Face(f->library, path.c_str(), index, &f->face)) == 0;
    if (!opened) {
      f->face = nullptr;
      tsy::Trace("user", "fontconfig finds no sans-serif font (install fonts-dejavu-core); text is not drawn");
      return f;
    }
    FT_Set_Pixel_Sizes(f->face, 0, kPixelSize);
    // FreeType gives these metrics in 1/64 pixel: 768 >> 6 is 12 pixels.
    f->ascent = static_cast<int>(f->face->size->metrics.ascender >> 6);
    f->height = static_cast<int>(f->face->size->metrics.height >> 6);
    return f;
  }();
  return *font;
}

std::mutex& FontLock() {
  static std::mutex m;
  return m;
}

// The byte itself is the character code, so multi-byte encodings are not decoded. A failed load is
// cached as an empty glyph 7 pixels wide. std::map keeps its elements in place, so the returned
// reference survives later insertions.
const Glyph& GlyphFor(Font& f, unsigned char c) {
  auto it = f.glyphs.find(c);
  if (it != f.glyphs.end()) return it->second;
  Glyph g;
  g.advance = 7;
  if (f.face && FT_Load_Char(f.face, c, FT_LOAD_RENDER) == 0) {
    FT_GlyphSlot slot = f.face->glyph;
    g.width = static_cast<int>(slot->bitmap.width);
    g.height = static_cast<int>(slot->bitmap.rows);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.advance = static_cast<int>(slot->advance.x >> 6);
    g.alpha.resize(static_cast<size_t>(g.width * g.height));
    // FreeType's rows are pitch bytes apart, which may differ from width, and the slot is
    // overwritten by the next load; hence the packed copy.
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x)
        g.alpha[static_cast<size_t>(y * g.width + x)] = slot->bitmap.buffer[y * slot->bitmap.pitch + x];
  }
  return f.glyphs.emplace(c, std::move(g)).first->second;
}

}  // namespace

namespace tsy::user {

TextMetrics SystemTextMetrics() {
  std::lock_guard<std::mutex> guard(FontLock());
  Font& f = TheFont();
  return TextMetrics{f.height, f.ascent};
}

int TextWidth(const std::string& text) {
  std::lock_guard<std::mutex> guard(FontLock());
  Font& f = TheFont();
  int w = 0;
  for (unsigned char c : text) w += GlyphFor(f, c).advance;
  return w;
}

void DrawSystemText(HDC hdc, int x, int y, const std::string& text, COLORREF colour) {
  gdi::DcInfo info;
  if (!gdi::QueryDC(hdc, &info) || info.kind != gdi::DcKind::Surface || !info.surface) return;
  std::lock_guard<std::mutex> guard(FontLock());
  Font& f = TheFont();
  gdi::Surface& s = *info.surface;
  uint32_t r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
  int penX = info.origin.x + x;
  // y is the top of the line: origin 100, y 5 and ascent 11 put the baseline at 116, and a glyph
  // with top 9 starts at row 107.
  int baseY = info.origin.y + y + f.ascent;
  RECT touched{penX, baseY - f.ascent, penX, baseY - f.ascent + f.height};
  for (unsigned char c : text) {
    const Glyph& gl = GlyphFor(f, c);
    int gx = penX + gl.left, gy = baseY - gl.top;
    for (const RECT& clip : info.clip) {
      RECT area = detail::RectAnd(clip, RECT{gx, gy, gx + gl.width, gy + gl.height});
      // Clipping to the surface too keeps both the pixel and the alpha index in range.
      area = detail::RectAnd(area, RECT{0, 0, s.width, s.height});
      for (int py = area.top; py < area.bottom; ++py) {
        uint32_t* row = s.Row(py);
        for (int px = area.left; px < area.right; ++px) {
          uint32_t a = gl.alpha[static_cast<size_t>((py - gy) * gl.width + (px - gx))];
          if (!a) continue;
          uint32_t d = row[px];
          uint32_t dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
          // Blend by coverage: black text with a = 128 over a channel of 255 leaves 255 * 127 /
          // 255 = 127.
          dr = (dr * (255 - a) + r * a) / 255;
          dg = (dg * (255 - a) + g * a) / 255;
          db = (db * (255 - a) + b * a) / 255;
          row[px] = (dr << 16) | (dg << 8) | db;
        }
      }
    }
    penX += gl.advance;
  }
  // Glyphs may reach past their pen positions, so the dirty area is 2 pixels wider on either side.
  touched.right = penX + 2;
  touched.left -= 2;
  for (const RECT& clip : info.clip) s.MarkDirty(detail::RectAnd(clip, touched));
}

// Empty text gives one empty line, and "a\n" gives "a" and "". The space at a break and leading
// spaces are dropped.
std::vector<std::string> WrapText(const std::string& text, int width) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!para.empty() && para.back() == '\r') para.pop_back();
    std::string line;
    size_t i = 0;
    while (i < para.size()) {
      size_t sp = para.find(' ', i);
      std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
      std::string candidate = line.empty() ? word : line + " " + word;
      if (!line.empty() && TextWidth(candidate) > width) {
        lines.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
      // A single word wider than the line is cut.
      while (TextWidth(line) > width && line.size() > 1) {
        // At least one character is taken each time, so the loop ends even for width 0. With
        // 7-pixel advances and width 20, "abcdef" becomes "ab", "cd" and "ef".
        size_t cut = line.size() - 1;
        while (cut > 1 && TextWidth(line.substr(0, cut)) > width) --cut;
        lines.push_back(line.substr(0, cut));
        line = line.substr(cut);
      }
      if (sp == std::string::npos) break;
      i = sp + 1;
    }
    lines.push_back(line);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

}  // namespace tsy::user
