// Resource pictures: dialog backgrounds, dialog buttons, the cursor and the icon.
#include <cairo-svg.h>

#include <cmath>
#include <string>
#include <vector>

#include "Art.h"

namespace art {
namespace {

// A paper card filling the whole 360 x 360 dialog (the window is square, so are the card's corners):
// a band of colour at the top, an edge of the same colour all round, rounded stitching inside.
void DialogCard(cairo_t* cr, uint32_t band) {
  // Later drawing covers earlier drawing, so paper, band, edge and stitching must stay in this
  // order.
  SetColour(cr, kPaper);
  cairo_paint(cr);
  SetColour(cr, band);
  cairo_rectangle(cr, 0, 0, 360, 64);
  cairo_fill(cr);
  // A quarter of ink makes the edge a little darker than the band.
  SetColour(cr, Mix(band, kInk, 0.25));
  cairo_set_line_width(cr, 4);
  // A stroke lies half on each side of its path, so a 4 pixel line inset by 2 ends exactly at the
  // edge of the window.
  cairo_rectangle(cr, 2, 2, 356, 356);
  cairo_stroke(cr);
  StitchedRect(cr, 16, 16, 328, 328, 16, band, 0.5, 3, 8, 6);
}

// The text is centred on x = 180, half the card's width, with its baseline inside the 64 pixel
// band.
void Heading(cairo_t* cr, const std::string& text) {
  UseFont(cr, Font::Bold, 30);
  TextOutlined(cr, text, 180, 47, 0xFFFFFF, kInk, 4);
}

// Here y is the baseline of the first line and lead the distance to the next. With centred set,
// the lines are centred between x and x + width; otherwise they start at x.
void Lines(cairo_t* cr, const std::string& text, double x, double y, double width, double size, double lead,
           bool centred) {
  // The font has to be set before Wrap, which measures the text with it.
  UseFont(cr, Font::Bold, size);
  SetColour(cr, kInk);
  for (const std::string& line : Wrap(cr, text, width)) {
    if (centred) {
      TextCentred(cr, line, x + width / 2, y);
    } else {
      cairo_move_to(cr, x, y);
      cairo_show_text(cr, line.c_str());
    }
    y += lead;
  }
}

Rgb ClearAll() {
  Surface s(360, 360);
  cairo_t* cr = s.cr();
  DialogCard(cr, kCoral);
  Heading(cr, "Clear all?");
  DrawEmoji(cr, 0x1F9FD, 120, 130, 70);
  DrawEmoji(cr, 0x1F4D6, 230, 130, 76);
  Lines(cr, "Take all the stickers\noff both pages?", 30, 218, 300, 25, 32, true);
  return s.ToRgb();
}

Rgb NewSticker() {
  Surface s(360, 360);
  cairo_t* cr = s.cr();
  DialogCard(cr, kGrass);
  Heading(cr, "How to stick");
  // Icons and steps belong together by index.
  const uint32_t icons[3] = {0x1F446, 0x1F449, 0x2B50};
  const char* steps[3] = {"Click a sticker to peel it off.", "Move it to its place on the page.",
                          "Click again to stick it down!"};
  for (int i = 0; i < 3; ++i) {
    // The rows are centred at 96, 148 and 200, so the last circle ends at 219, above the panel
    // that starts at 238.
    const double y = 96 + i * 52;
    SetColour(cr, kSand);
    cairo_arc(cr, 44, y, 19, 0, 2 * M_PI);
    cairo_fill(cr);
    DrawEmoji(cr, icons[i], 44, y, 26);
    Lines(cr, steps[i], 72, y - 4, 270, 18, 21, false);
  }
  SetColour(cr, kSky, 0.25);
  RoundedRect(cr, 24, 238, 312, 42, 12);
  cairo_fill(cr);
  Lines(cr, "The right button puts a sticker back.", 30, 264, 300, 17, 20, true);
  return s.ToRgb();
}

Rgb About() {
  Surface s(360, 360);
  cairo_t* cr = s.cr();
  DialogCard(cr, kSky);
  Heading(cr, "Tessaly 5");
  Lines(cr, "A sticker book for children", 20, 90, 320, 18, 22, true);
  UseFont(cr, Font::Regular, 12.5);
  SetColour(cr, kInk);
  // Each entry is drawn as one line without wrapping and must fit the card by itself. TSY_VERSION
  // has to be a string literal to be joined with the text around it.
  const char* credits[] = {
      "Text: Comic Neue by Craig Rozynski,",
      "SIL Open Font License 1.1.",
      "Stickers: Noto Color Emoji by Google,",
      "font SIL Open Font License 1.1,",
      "pictures Apache License 2.0.",
      "Music and sounds made for Tessaly 5.",
      "Version " TSY_VERSION ".",
  };
  // Seven credits 17 pixels apart end at 224, which leaves room for the closing line at 262.
  double y = 122;
  for (const char* c : credits) {
    TextCentred(cr, c, 180, y);
    y += 17;
  }
  DrawEmoji(cr, 0x1F31F, 52, 252, 34);
  DrawEmoji(cr, 0x1F389, 308, 252, 34);
  UseFont(cr, Font::Bold, 19);
  SetColour(cr, kPlum);
  TextCentred(cr, "Have fun!", 180, 262);
  return s.ToRgb();
}

Rgb Ending(const std::vector<StickerArt>& st) {
  Surface s(1024, 768);
  cairo_t* cr = s.cr();
  VGradient(cr, 0, 768, 0x58B4EA, 0xFFE7B8);
  cairo_paint(cr);
  // A big rainbow.
  const uint32_t bands[6] = {0xF26B5E, 0xFFB347, 0xF6D77A, 0x7CC95B, 0x6EC6F0, 0x9B6BC2};
  // The line width equals the step between the radii (470, 440, down to 320), so the bands touch
  // without overlapping. An overlap would show as a stripe, since they are partly transparent.
  cairo_set_line_width(cr, 30);
  for (int i = 0; i < 6; ++i) {
    SetColour(cr, bands[i], 0.75);
    // With y growing downwards, the angles from pi to 2 pi give the upper half. The feet end at y
    // = 640, where the grass drawn next covers them.
    cairo_arc(cr, 512, 640, 470 - i * 30, M_PI, 2 * M_PI);
    cairo_stroke(cr);
  }
  // Grass.
  SetColour(cr, kGrass);
  cairo_move_to(cr, 0, 640);
  cairo_curve_to(cr, 300, 600, 700, 610, 1024, 636);
  cairo_line_to(cr, 1024, 768);
  cairo_line_to(cr, 0, 768);
  cairo_fill(cr);
  // Paper sign.
  PaperPlate(cr, 262, 242, 500, 210, 30, 8);
  UseFont(cr, Font::Bold, 84);
  TextOutlined(cr, "Goodbye!", 512, 335, kCoral, kInk, 6);
  UseFont(cr, Font::Bold, 34);
  SetColour(cr, kPlum);
  TextCentred(cr, "See you soon, sticker friend!", 512, 405);
  DrawEmoji(cr, 0x1F44B, 512, 180, 110);
  // Stickers waving goodbye too.
  const int picks[8] = {0, 1, 29, 35, 104, 110, 80, 196};
  const double at[8][2] = {{110, 520}, {230, 580}, {800, 560}, {920, 505},
                           {120, 300}, {900, 290}, {250, 140}, {780, 140}};
  for (int i = 0; i < 8; ++i) {
    const StickerArt& a = st[picks[i]];
    // The sticker picture has no alpha, so it is copied to a surface of its own with the mask as
    // transparency.
    Surface p(a.pic.w, a.pic.h);
    // Cairo needs a flush before its pixels are touched directly and the dirty mark afterwards, or
    // it may draw from old contents.
    cairo_surface_flush(p.get());
    unsigned char* d = cairo_image_surface_get_data(p.get());
    const int stride = cairo_image_surface_get_stride(p.get());
    // Rows are found by the stride, which may be larger than four bytes a pixel. Pixels are either
    // fully opaque or 0, so the colours need no premultiplying.
    for (int y = 0; y < a.pic.h; ++y)
      for (int x = 0; x < a.pic.w; ++x)
        reinterpret_cast<uint32_t*>(d + size_t(y) * stride)[x] =
            a.mask[size_t(y) * a.pic.w + x] ? (0xFF000000u | a.pic.at(x, y)) : 0;
    cairo_surface_mark_dirty(p.get());
    // Saving and restoring keeps one sticker's move and turn from adding to the next.
    cairo_save(cr);
    cairo_translate(cr, at[i][0], at[i][1]);
    // Stickers tilt by about 9 degrees, left and right in turn.
    cairo_rotate(cr, (i % 2 ? 0.16 : -0.16));
    // The offset of minus half the size puts the picture's centre on the origin, so it turns about
    // its middle.
    cairo_set_source_surface(cr, p.get(), -a.pic.w / 2.0, -a.pic.h / 2.0);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  return s.ToRgb();
}

// Up and down pictures of a dialog button, w x h, on the dialog's background colour.
void DialogButton(Output& out, const std::string& base, int w, int h, uint32_t fill, uint32_t back,
                  const std::string& label, uint32_t icon) {
  for (int down = 0; down < 2; ++down) {
    Surface s(w, h);
    cairo_t* cr = s.cr();
    // The back colour shows outside the rounded corners, so it must match what lies under the
    // button in its dialog.
    SetColour(cr, back);
    cairo_paint(cr);
    // When pressed, the face moves down 2 pixels and the shadow up 1. The shadow then shows 1
    // pixel below the face and not 4.
    SetColour(cr, 0x2A0F30, down ? 0.2 : 0.32);
    RoundedRect(cr, 3, down ? 5 : 6, w - 6, h - 8, 18);
    cairo_fill(cr);
    const double y = down ? 4 : 2;
    SetColour(cr, down ? Mix(fill, 0x000000, 0.15) : fill);
    RoundedRect(cr, 3, y, w - 6, h - 8, 18);
    // The path is kept so that the outline below can stroke the same shape.
    cairo_fill_preserve(cr);
    SetColour(cr, Mix(fill, 0x000000, 0.35));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    if (!down) {
      SetColour(cr, 0xFFFFFF, 0.3);
      RoundedRect(cr, 10, y + 4, w - 20, (h - 8) / 2.5, 10);
      cairo_fill(cr);
    }
    DrawEmoji(cr, icon, 30, y + (h - 8) / 2.0, 26);
    UseFont(cr, Font::Bold, 26);
    SetColour(cr, 0xFFFFFF);
    // The label is centred 14 pixels right of the middle to make room for the icon at x = 30.
    TextCentred(cr, label, w / 2.0 + 14, y + (h - 8) / 2.0 + 9);
    const Rgb img = s.ToRgb();
    const std::string file = base + (down ? "down.bmp" : "up.bmp");
    // The encoded file goes to the output and the plain picture to the contact sheet, under the
    // same name.
    out.files["artgen/res/" + file] = EncodeBmp(img);
    out.resources[file] = img;
  }
}

void Cursor(Output& out) {
  Surface s(32, 32);
  cairo_t* cr = s.cr();
  cairo_new_path(cr);
  cairo_move_to(cr, 1, 1);
  cairo_line_to(cr, 1, 24);
  cairo_line_to(cr, 7, 18.5);
  cairo_line_to(cr, 11, 27);
  cairo_line_to(cr, 15, 25);
  cairo_line_to(cr, 11.5, 17);
  cairo_line_to(cr, 19, 17);
  cairo_close_path(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  SetColour(cr, 0xFFFFFF);
  cairo_fill_preserve(cr);
  SetColour(cr, kInk);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // The tip pixel is solid ink, so the hot spot is on the drawing.
  cairo_rectangle(cr, 0, 0, 2, 2);
  cairo_fill(cr);
  // The two zeros are the hot spot, which is the solid pixel at the arrow's tip.
  out.files["artgen/res/arrow.cur"] = EncodeCursor(s, 0, 0);
  Rgb img(32, 32, 0xFFFFFF);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const uint32_t p = s.argb(x, y);
      // This preview cannot hold transparency, so pixels with an alpha below 128 become grey and
      // the others keep their colour.
      img.at(x, y) = (p >> 24) < 128 ? 0xDDDDDD : (p & 0xFFFFFF);
    }
  out.resources["arrow.cur"] = img;
}

// The icon on a 48 x 48 grid scaled to size: a coral book with a plum spine and a gold star on it.
void DrawIcon(cairo_t* cr, double size) {
  cairo_save(cr);
  // Everything below uses the 48 x 48 grid, line widths included: the outline of 2 is about 0.67
  // pixels wide at size 16.
  cairo_scale(cr, size / 48.0, size / 48.0);
  SetColour(cr, kCoral);
  RoundedRect(cr, 2, 2, 44, 44, 10);
  cairo_fill(cr);
  SetColour(cr, kPlum);
  RoundedRect(cr, 2, 2, 10, 44, 5);
  cairo_fill(cr);
  cairo_new_path(cr);
  // Ten points 36 degrees apart alternate between the outer and the inner radius. The first is
  // straight up, at (28.5, 10.5).
  for (int i = 0; i < 10; ++i) {
    const double radius = i % 2 ? 6.4 : 15.0;
    const double angle = -M_PI / 2 + i * M_PI / 5;
    // On an empty path the first line_to only sets the starting point, which is why a new path is
    // begun above.
    cairo_line_to(cr, 28.5 + radius * std::cos(angle), 25.5 + radius * std::sin(angle));
  }
  cairo_close_path(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  SetColour(cr, 0xFFD23F);
  cairo_fill_preserve(cr);
  SetColour(cr, kInk);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Cairo calls this as often as it has output ready, and the closure is the vector that receives
// the bytes in order.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// The executable's icon (16, 32 and 48 pixels), and for the desktop the same drawing as PNG files
// with transparency at the hicolor sizes and as an SVG file.
void Icon(Output& out) {
  Surface s16(16, 16), s32(32, 32), s48(48, 48);
  for (Surface* s : {&s16, &s32, &s48}) DrawIcon(s->cr(), s->w());
  out.files["artgen/res/tessaly.ico"] = EncodeIcon({&s16, &s32, &s48});
  out.resources["tessaly.ico"] = s48.ToRgb();

  for (int size : {16, 32, 48, 64, 128, 256}) {
    Surface s(size, size);
    DrawIcon(s.cr(), size);
    cairo_surface_flush(s.get());
    std::vector<uint8_t> png;
    // Cairo writes the surface itself, so the transparency is kept; a detour through Rgb would
    // lose it.
    cairo_surface_write_to_png_stream(s.get(), AppendBytes, &png);
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    out.files["artgen/icons/hicolor/" + folder + "/apps/tessaly5.png"] = png;
  }
  std::vector<uint8_t> svg;
  // The SVG is 48 x 48, the size of the drawing's own grid, so the scale is 1.
  cairo_surface_t* vector = cairo_svg_surface_create_for_stream(AppendBytes, &svg, 48, 48);
  cairo_t* cr = cairo_create(vector);
  DrawIcon(cr, 48);
  cairo_destroy(cr);
  // Finishing the surface writes out what is still pending, so it must happen before svg is stored
  // below and while the vector still exists.
  cairo_surface_finish(vector);
  cairo_surface_destroy(vector);
  out.files["artgen/icons/hicolor/scalable/apps/tessaly5.svg"] = svg;
}

}  // namespace

void MakeDialogs(Output& out, const std::vector<StickerArt>& st) {
  // Stores a picture twice under one name: as BMP bytes for the resource folder and as pixels for
  // the contact sheet.
  auto put = [&](const std::string& file, const Rgb& img) {
    out.files["artgen/res/" + file] = EncodeBmp(img);
    out.resources[file] = img;
  };
  put("clearall.bmp", ClearAll());
  put("newsticker.bmp", NewSticker());
  put("about.bmp", About());
  put("ending.bmp", Ending(st));
  DialogButton(out, "yes", 128, 50, kGrass, kPaper, "Yes", 0x1F44D);
  DialogButton(out, "no", 128, 50, kCoral, kPaper, "No", 0x270B);
  DialogButton(out, "ok", 128, 50, kSky, kPaper, "OK", 0x1F44C);
  // This button gets grass behind its corners because it stands on the grass of the ending
  // picture; the others stand on paper.
  DialogButton(out, "quit", 124, 52, kCoral, kGrass, "Bye!", 0x1F44B);
  Cursor(out);
  Icon(out);
}

}  // namespace art
