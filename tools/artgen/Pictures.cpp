// The data files of the screens: frame, buttons, labels, counter, title, pattern and pages.
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

#include "Art.h"

namespace art {
namespace {

// Gives scattered but repeatable numbers: the same inputs return the same value, so the pictures
// come out alike on every run. The unsigned arithmetic is meant to wrap.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// Paints the whole 1024 x 768 background. The border strips are cut from it, and OnFrame cuts from
// it the ground under buttons and labels.
Rgb MakeFrame() {
  Surface s(1024, 768);
  cairo_t* cr = s.cr();
  // Cover cloth: plum with a gentle light from the top.
  VGradient(cr, 0, 768, 0xA062B2, 0x804493);
  cairo_paint(cr);
  // Sticker sheet backings: a pale sheet behind each group of buttons.
  SetColour(cr, 0xFFFFFF, 0.16);
  RoundedRect(cr, 7, 101, 76, 661, 12);
  RoundedRect(cr, 7, 686, 337, 76, 12);
  RoundedRect(cr, 941, 101, 76, 661, 12);
  RoundedRect(cr, 680, 686, 337, 76, 12);
  // The backings overlap in the lower corners, for example where the left column (x 7..83) meets
  // the bottom row (y 686..762). Filled as one path with the winding rule, the overlap gets the
  // pale tint once, not twice.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr);
  SetColour(cr, 0xFFFFFF, 0.12);
  RoundedRect(cr, 144, 4, 266, 76, 12);
  RoundedRect(cr, 613, 4, 266, 76, 12);
  cairo_fill(cr);
  // Stitching round the page.
  StitchedRect(cr, 80, 80, 864, 608, 12, 0xE8C8EE, 0.9, 2, 7, 5);
  // The rim the page sits in.
  SetColour(cr, kRim);
  // The rim starts at 84 and the page at 90, so six pixels of it show on each side. The middle is
  // rim colour too, but MakeScreenArt cuts its strips around that area.
  RoundedRect(cr, 84, 84, 856, 600, 10);
  cairo_fill(cr);
  Rgb out = s.ToRgb();
  // Weave: fine threads and a little grain, but not on the rim.
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; ++x) {
      uint32_t& c = out.at(x, y);
      // Tests for the exact colour, so pixels blended at the edge of the rim still get the weave.
      if (c == kRim) continue;
      // The grain is -3..3, and each thread direction takes off another 3, so d runs from -9 to 3.
      // One d serves all three channels, which changes the brightness and hardly the hue.
      int d = int(Hash(x, y, 7) % 7) - 3;
      if (x % 3 == 0) d -= 3;
      if (y % 3 == 0) d -= 3;
      uint32_t o = 0;
      for (int sh = 0; sh <= 16; sh += 8) o |= uint32_t(std::clamp(int((c >> sh) & 255) + d, 0, 255)) << sh;
      c = o;
    }
  return out;
}

// A picture drawn with cairo on top of a crop of the frame.
Rgb OnFrame(int fx, int fy, int w, int h, const std::function<void(cairo_t*)>& draw) {
  Surface s(w, h);
  // Copying the background in first lets shadows and soft edges blend with the pixels the picture
  // will lie on. So fx and fy must be the screen position at which the result is shown.
  s.Put(Crop(Frame(), fx, fy, w, h), 0, 0);
  draw(s.cr());
  return s.ToRgb();
}

// The first pass adds up the lengths and finds the largest cross size; the second pastes each tile
// where the last one ended. Tile order is therefore the order of states or numbers in the data
// file.
Rgb Stack(const std::vector<Rgb>& tiles, bool sideBySide) {
  int w = 0, h = 0;
  for (const Rgb& t : tiles) {
    if (sideBySide)
      w += t.w, h = std::max(h, t.h);
    else
      h += t.h, w = std::max(w, t.w);
  }
  Rgb out(w, h);
  int at = 0;
  for (const Rgb& t : tiles) {
    Paste(out, t, sideBySide ? at : 0, sideBySide ? 0 : at);
    at += sideBySide ? t.w : t.h;
  }
  return out;
}

// A rounded paper card button. pressed: darker and one pixel down.
void Card(cairo_t* cr, double w, double h, bool pressed, uint32_t fill, double r = 12) {
  // The card is 4 narrower and 5 lower than the picture to leave room for the shadow. At h = 60 it
  // spans y 1..56 with the shadow down to 59; pressed, it spans 2..57 with the shadow down to
  // 58.5, so it seems to sink.
  const double x = 2, y = pressed ? 2 : 1, cw = w - 4, ch = h - 5;
  SetColour(cr, 0x2A0F30, pressed ? 0.22 : 0.35);
  RoundedRect(cr, x, y + (pressed ? 1.5 : 3), cw, ch, r);
  cairo_fill(cr);
  const uint32_t f = pressed ? Mix(fill, 0x000000, 0.13) : fill;
  VGradient(cr, y, y + ch, Mix(f, 0xFFFFFF, pressed ? 0.05 : 0.25), f);
  RoundedRect(cr, x, y, cw, ch, r);
  // The path is kept so that the border follows exactly the same shape.
  cairo_fill_preserve(cr);
  SetColour(cr, Mix(f, kInk, 0.35), 0.6);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
}

// Two states of a button picture, stacked: normal, then pressed.
Rgb Button2(int fx, int fy, int w, int h, uint32_t fill, const std::function<void(cairo_t*, bool)>& content,
            double r = 12) {
  std::vector<Rgb> tiles;
  for (int pressed = 0; pressed < 2; ++pressed) {
    tiles.push_back(OnFrame(fx, fy, w, h, [&](cairo_t* cr) {
      Card(cr, w, h, pressed, fill, r);
      cairo_save(cr);
      // Moves the content down with the card. The save and restore around it keep the shift, and
      // whatever clip or transform the content sets, from outlasting the call.
      if (pressed) cairo_translate(cr, 0, 1);
      content(cr, pressed);
      cairo_restore(cr);
    }));
  }
  return Stack(tiles, false);
}

// dir is 1 for right and -1 for left: it mirrors every x offset about cx, so both arrows share one
// list of points.
void Arrow(cairo_t* cr, double cx, double cy, double dir) {
  cairo_new_path(cr);
  cairo_move_to(cr, cx + dir * 16, cy);
  cairo_line_to(cr, cx - dir * 4, cy - 17);
  cairo_line_to(cr, cx - dir * 4, cy - 7);
  cairo_line_to(cr, cx - dir * 16, cy - 7);
  cairo_line_to(cr, cx - dir * 16, cy + 7);
  cairo_line_to(cr, cx - dir * 4, cy + 7);
  cairo_line_to(cr, cx - dir * 4, cy + 17);
  cairo_close_path(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  SetColour(cr, kCoral);
  cairo_fill_preserve(cr);
  SetColour(cr, 0xB8453B);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
}

// Sticker button positions, by place on the sheet (0..27).
void ButtonPos(int b, int* x, int* y) {
  // The places run down the left column, along the bottom row from left to right, and up the right
  // column. Places 0..8 are at x 15 from y 109 down to 629, 9..13 and 14..18 form the two halves
  // of the bottom row, and 19..27 are at x 949 from y 629 back up to 109.
  const int n = b + 1;
  if (n <= 9)
    *x = 15, *y = 109 + 65 * (n - 1);
  else if (n <= 14)
    *x = 15 + 65 * (n - 10), *y = 694;
  else if (n <= 19)
    *x = 689 + 65 * (n - 15), *y = 694;
  else
    *x = 949, *y = 629 - 65 * (n - 20);
}

// The five states of a sticker button: normal, pointer over, pressed, released, used.
Rgb StickerButton(int index) {
  int bx, by;
  // Each group of 28 stickers uses the same places, so sticker 28 gets the background of place 0.
  ButtonPos(index % 28, &bx, &by);
  const uint32_t cp = Sticker(index).codepoint;
  std::vector<Rgb> tiles;
  for (int state = 0; state < 5; ++state) {
    tiles.push_back(OnFrame(bx, by, 60, 60, [&](cairo_t* cr) {
      // The used state is an empty dashed place with no card or emoji. The dash stays set at the
      // return, but OnFrame makes a new context for each state.
      if (state == 4) {
        SetColour(cr, 0x000000, 0.10);
        RoundedRect(cr, 4, 4, 52, 52, 11);
        cairo_fill_preserve(cr);
        SetColour(cr, 0xF4E6F7, 0.85);
        cairo_set_line_width(cr, 2);
        double dash[2] = {5, 4};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_stroke(cr);
        return;
      }
      // Released looks the same as pointer over, so both share one branch throughout.
      const bool over = state == 1 || state == 3, pressed = state == 2;
      if (over) {  // glow
        // Four growing rectangles, drawn largest first, overlap so that the glow is faintest at
        // the outside and strongest next to the card. The outer ones reach past the 60-pixel tile
        // and are cut off there.
        for (int i = 4; i >= 1; --i) {
          SetColour(cr, 0xFFF3A0, 0.28);
          RoundedRect(cr, 3 - i, 1 - i, 54 + 2 * i, 55 + 2 * i, 12 + i);
          cairo_fill(cr);
        }
      }
      // A lower y means a raised card. Pointer over lifts it to 2 with a shadow offset of 4;
      // pressed drops it to 4 with an offset of 1.5. The emoji grows and shrinks to match, centred
      // at half the card's 53-pixel height.
      const double y = pressed ? 4 : over ? 2 : 3;
      SetColour(cr, 0x2A0F30, pressed ? 0.2 : over ? 0.38 : 0.3);
      RoundedRect(cr, 3, y + (pressed ? 1.5 : over ? 4 : 3), 54, 53, 11);
      cairo_fill(cr);
      const uint32_t fill = pressed ? 0xE9DCCB : over ? 0xFFFFFF : kPaper;
      SetColour(cr, fill);
      RoundedRect(cr, 3, y, 54, 53, 11);
      cairo_fill_preserve(cr);
      SetColour(cr, over ? 0xF2C94C : Mix(fill, kInk, 0.3), over ? 1.0 : 0.55);
      cairo_set_line_width(cr, over ? 2.5 : 1.5);
      cairo_stroke(cr);
      DrawEmoji(cr, cp, 30, y + 26.5, pressed ? 38 : over ? 44 : 41);
    }));
  }
  return Stack(tiles, true);
}

// Counter label layout: where the digits of a count go, and the text after them.
struct CounterLayout {
  int tileX;  // where the number tile sits in the label (-1: none)
  std::string digits, words;
};

constexpr double kCounterFont = 16.5;
// Each digit gets a cell of the same width, so a narrow 1 takes as much room as an 8 and the words
// after it do not move.
constexpr double kDigitCell = 9.0;

// Counts with the same number of digits share one tileX and one starting point for the words. That
// lets a tile cut from 57 fit over the label made for 99. Change tileX for one count and its whole
// group must follow. 1 and 0 have their own wording.
CounterLayout LayoutFor(int n) {
  if (n == 224) return {23, "224", " stickers left"};
  if (n >= 100) return {23, std::to_string(n), " stickers left"};
  if (n == 99) return {19, "99", " stickers left"};
  if (n >= 10) return {19, std::to_string(n), " stickers left"};
  if (n == 9) return {16, "9", " stickers left"};
  if (n >= 2) return {16, std::to_string(n), " stickers left"};
  if (n == 1) return {16, "1", " sticker left"};
  return {16, "", "No stickers left"};
}

// The label with the digits of n drawn into it; label and number tiles are cut from this.
Rgb CounterPicture(int n) {
  const CounterLayout l = LayoutFor(n);
  return OnFrame(417, 52, 190, 24, [&](cairo_t* cr) {
    SetColour(cr, 0x2A0F30, 0.3);
    RoundedRect(cr, 1, 2, 188, 22, 9);
    cairo_fill(cr);
    SetColour(cr, kPaper);
    RoundedRect(cr, 1, 0, 188, 22.5, 9);
    cairo_fill(cr);
    UseFont(cr, Font::Bold, kCounterFont);
    SetColour(cr, kInk);
    // With three digits x starts at 25 and the words at 25 + 3 * 9 = 52; with two digits the words
    // start at 39.
    double x = l.tileX + 2;
    for (char d : l.digits) {
      const std::string s(1, d);
      // Centres the digit in its cell by its own width.
      cairo_move_to(cr, x + (kDigitCell - TextWidth(cr, s)) / 2, 17);
      cairo_show_text(cr, s.c_str());
      x += kDigitCell;
    }
    // The label for 0 has no digit cells, so its text starts at a fixed place instead.
    if (l.digits.empty()) x = 20;
    cairo_move_to(cr, x, 17);
    cairo_show_text(cr, l.words.c_str());
    DrawEmoji(cr, 0x2B50, 173, 11.5, 17);
  });
}

Rgb PageMark(int page) {
  return OnFrame(414, 705, 196, 40, [&](cairo_t* cr) {
    SetColour(cr, 0x2A0F30, 0.3);
    RoundedRect(cr, 8, 6, 180, 31, 12);
    cairo_fill(cr);
    SetColour(cr, kPaper);
    RoundedRect(cr, 8, 3, 180, 31, 12);
    cairo_fill(cr);
    // A negative page number gives the plate without icon or text.
    if (page < 0) return;
    DrawEmoji(cr, 0x1F4D6, 38, 18.5, 24);
    UseFont(cr, Font::Bold, 21);
    SetColour(cr, kInk);
    TextCentred(cr, "Page " + std::to_string(page), 112, 26);
  });
}

// The dot reaches 2.1 pixels from the middle of the 8-pixel tile and touches no edge, so copies
// join without a seam.
Rgb Pattern() {
  Surface s(8, 8);
  SetColour(s.cr(), 0xBDE5F6);
  cairo_paint(s.cr());
  SetColour(s.cr(), 0xE6F6FD);
  cairo_arc(s.cr(), 4, 4, 2.1, 0, 2 * M_PI);
  cairo_fill(s.cr());
  return s.ToRgb();
}

// Eight faint layers, largest first, build up towards the middle. The outermost ring has one layer
// at 3.5 %, while the inside has all eight, about 25 % in all. The shift of 6 puts the shadow
// below the object.
void SoftShadow(cairo_t* cr, double x, double y, double w, double h, double r) {
  for (int i = 8; i >= 1; --i) {
    SetColour(cr, 0x1E4A66, 0.035);
    RoundedRect(cr, x - i, y - i + 6, w + 2 * i, h + 2 * i, r + i);
    cairo_fill(cr);
  }
}

// A tilted little sticker for decoration (antialiased: it lies on a picture, not on the key).
void DecoSticker(cairo_t* cr, const StickerArt& st, double cx, double cy, double scale, double angle) {
  Surface s(st.pic.w, st.pic.h);
  // Pixels are written straight into the surface, so cairo is flushed before and told of the
  // change after.
  cairo_surface_flush(s.get());
  unsigned char* d = cairo_image_surface_get_data(s.get());
  const int stride = cairo_image_surface_get_stride(s.get());
  for (int y = 0; y < st.pic.h; ++y)
    for (int x = 0; x < st.pic.w; ++x) {
      uint32_t* p = reinterpret_cast<uint32_t*>(d + size_t(y) * stride) + x;
      *p = st.mask[size_t(y) * st.pic.w + x] ? (0xFF000000u | st.pic.at(x, y)) : 0;
    }
  cairo_surface_mark_dirty(s.get());
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, angle);
  cairo_scale(cr, scale, scale);
  // Offsetting by half the size puts the sticker's middle at the origin, so it turns and scales
  // about (cx, cy) and not about its corner.
  cairo_set_source_surface(cr, s.get(), -st.pic.w / 2.0, -st.pic.h / 2.0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
}

// Picks stickers by fixed index, up to 112, so st must be in catalogue order and at least that
// long.
Rgb Title(const std::vector<StickerArt>& st) {
  Surface s(460, 468);
  cairo_t* cr = s.cr();
  // The pattern continues under the picture: it sits at (282, 150) on the 8-pixel grid.
  const Rgb pat = Pattern();
  Rgb bg(460, 468);
  // The offsets keep the dots in step with the surrounding pattern: 282 % 8 is 2 and 150 % 8 is 6,
  // so the top left pixel takes pattern pixel (2, 6). They must change if the picture moves.
  for (int y = 0; y < 468; ++y)
    for (int x = 0; x < 460; ++x) bg.at(x, y) = pat.at((x + 282) % 8, (y + 150) % 8);
  s.Put(bg, 0, 0);
  SoftShadow(cr, 26, 14, 408, 440, 22);
  // Book cover with its spine.
  VGradient(cr, 14, 454, 0xF7867A, 0xE2554A);
  RoundedRect(cr, 26, 14, 408, 440, 22);
  cairo_fill(cr);
  SetColour(cr, kPlum);
  RoundedRect(cr, 26, 14, 46, 440, 22);
  cairo_fill(cr);
  // Covers the rounded right-hand corners of the spine, so it meets the cover in a straight edge
  // and stays round on the outside.
  cairo_rectangle(cr, 50, 14, 24, 440);
  cairo_fill(cr);
  SetColour(cr, 0xFFFFFF, 0.25);
  for (int i = 0; i < 4; ++i) {
    cairo_rectangle(cr, 34, 60 + i * 100, 32, 6);
    cairo_fill(cr);
  }
  // Stitched border on the cover, low enough to pass below the start button's strip.
  StitchedRect(cr, 88, 28, 332, 420, 16, 0xFFE9E3, 0.9, 2.5, 8, 6);
  // Title plate.
  PaperPlate(cr, 104, 44, 302, 128, 20, 6);
  UseFont(cr, Font::Bold, 64);
  // The outline call sets its own fill and line colours, so no SetColour is needed before it; the
  // smaller text below does need one.
  TextOutlined(cr, "Tessaly 5", 255, 118, kCoral, kInk, 5);
  UseFont(cr, Font::Bold, 24);
  SetColour(cr, kPlum);
  TextCentred(cr, "my sticker book", 255, 154);
  // Stickers on the cover.
  DecoSticker(cr, st[0], 160, 258, 0.9, -0.18);    // dog
  DecoSticker(cr, st[56], 262, 236, 0.8, 0.12);    // rainbow
  DecoSticker(cr, st[104], 356, 270, 0.85, 0.2);   // dolphin
  DecoSticker(cr, st[112], 372, 372, 0.6, -0.25);  // strawberry
  DecoSticker(cr, st[65], 135, 362, 0.6, 0.15);    // balloon
  // Room for the start button: a pale strip it sits on (button at 168..292, 388..438), inside the stitching.
  SetColour(cr, 0xFFFFFF, 0.28);
  RoundedRect(cr, 160, 382, 140, 61, 16);
  cairo_fill(cr);
  return s.ToRgb();
}

// --- page scenes ---

void Cloud(cairo_t* cr, double x, double y, double s, double alpha) {
  // All parts go into one path filled once with the winding rule. Separate fills would show denser
  // patches where the half-transparent circles overlap. s scales every offset and radius from the
  // point (x, y), the centre of the left puff.
  SetColour(cr, 0xFFFFFF, alpha);
  cairo_new_path(cr);
  cairo_arc(cr, x, y, 18 * s, 0, 2 * M_PI);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + 22 * s, y - 10 * s, 22 * s, 0, 2 * M_PI);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + 48 * s, y, 17 * s, 0, 2 * M_PI);
  cairo_new_sub_path(cr);
  RoundedRect(cr, x - 4 * s, y - 4 * s, 56 * s, 22 * s, 11 * s);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr);
}

// (x, y) is the middle of the bloom, and the stem hangs 3.2 r below it. Stem, petals and centre
// are drawn in that order so each covers the ends of the one before.
void Flower(cairo_t* cr, double x, double y, double r, uint32_t petal) {
  SetColour(cr, 0x3E8E3A);
  cairo_set_line_width(cr, 2.5);
  cairo_move_to(cr, x, y);
  cairo_line_to(cr, x, y + r * 3.2);
  cairo_stroke(cr);
  SetColour(cr, petal);
  for (int i = 0; i < 5; ++i) {
    const double a = i * 2 * M_PI / 5;
    cairo_arc(cr, x + r * std::cos(a), y + r * std::sin(a), r * 0.75, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  SetColour(cr, 0xFFD23F);
  cairo_arc(cr, x, y, r * 0.6, 0, 2 * M_PI);
  cairo_fill(cr);
}

// Three blades spread from feet 4 apart to tips 7 apart, the middle one 9 high and the outer two
// 7. The round line cap stays set on the context.
void Tuft(cairo_t* cr, double x, double y, uint32_t c) {
  SetColour(cr, c);
  cairo_set_line_width(cr, 2.5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = -1; i <= 1; ++i) {
    cairo_move_to(cr, x + i * 4, y);
    cairo_line_to(cr, x + i * 7, y - 9 + std::abs(i) * 2);
    cairo_stroke(cr);
  }
}

// Painted from back to front, with each layer covering the lower part of the one before. Positions
// are fixed to fit the sticker places, so scenery that a sticker stands on or beside cannot be
// moved alone.
void Farm(cairo_t* cr) {
  VGradient(cr, 0, 320, 0x5DB8EC, 0xD2F0FC);
  cairo_paint(cr);
  Cloud(cr, 250, 62, 1.1, 0.95);
  Cloud(cr, 500, 40, 0.8, 0.9);
  Cloud(cr, 600, 120, 0.6, 0.8);
  // Distant hills.
  SetColour(cr, 0xA6DB8F);
  cairo_move_to(cr, 0, 290);
  cairo_curve_to(cr, 180, 230, 330, 250, 470, 262);
  cairo_curve_to(cr, 620, 272, 720, 228, 844, 250);
  // The hills run down to the bottom edge of the page so that no gap can open behind the meadow
  // painted over them.
  cairo_line_to(cr, 844, 588);
  cairo_line_to(cr, 0, 588);
  cairo_fill(cr);
  // Meadow.
  VGradient(cr, 280, 588, 0x8ED16B, 0x62B043);
  cairo_move_to(cr, 0, 330);
  cairo_curve_to(cr, 250, 300, 600, 300, 844, 318);
  cairo_line_to(cr, 844, 588);
  cairo_line_to(cr, 0, 588);
  cairo_fill(cr);
  // The hill on the left, for the tree.
  VGradient(cr, 215, 420, 0x86CC63, 0x6DBA4D);
  cairo_move_to(cr, -40, 420);
  cairo_curve_to(cr, -10, 250, 60, 222, 138, 222);
  cairo_curve_to(cr, 230, 222, 330, 300, 420, 400);
  cairo_line_to(cr, -40, 420);
  cairo_fill(cr);
  // Barn behind the fence.
  SetColour(cr, 0xD9473D);
  cairo_rectangle(cr, 575, 205, 120, 80);
  cairo_fill(cr);
  SetColour(cr, 0x8E2F2A);
  cairo_move_to(cr, 562, 210);
  cairo_line_to(cr, 635, 160);
  cairo_line_to(cr, 708, 210);
  cairo_close_path(cr);
  cairo_fill(cr);
  SetColour(cr, 0xFFF3E6);
  cairo_set_line_width(cr, 4);
  cairo_rectangle(cr, 613, 235, 44, 50);
  cairo_stroke(cr);
  cairo_move_to(cr, 613, 235);
  cairo_line_to(cr, 657, 285);
  cairo_move_to(cr, 657, 235);
  cairo_line_to(cr, 613, 285);
  cairo_stroke(cr);
  SetColour(cr, 0xFFF3E6);
  cairo_arc(cr, 635, 193, 9, 0, 2 * M_PI);
  cairo_fill(cr);
  // Path to the gate.
  SetColour(cr, 0xE9CF8C);
  cairo_move_to(cr, 300, 588);
  cairo_curve_to(cr, 360, 470, 440, 380, 455, 288);
  cairo_line_to(cr, 495, 288);
  cairo_curve_to(cr, 500, 390, 450, 480, 420, 588);
  cairo_close_path(cr);
  cairo_fill(cr);
  // Fence across the middle; the rooster stands on its top rail.
  for (int x = 315; x < 844; x += 44) {
    // Posts stand every 44 pixels from 315, so this leaves out those at 447 and 491. The rails
    // below are split to match, leaving 450..492 open.
    if (x > 440 && x < 500) continue;  // the gate gap
    SetColour(cr, 0xC98C4E);
    RoundedRect(cr, x, 258, 11, 52, 3);
    cairo_fill(cr);
  }
  SetColour(cr, 0xB0763D);
  cairo_rectangle(cr, 310, 272, 140, 8);
  cairo_rectangle(cr, 310, 292, 140, 7);
  cairo_rectangle(cr, 492, 272, 352, 8);
  cairo_rectangle(cr, 492, 292, 352, 7);
  cairo_fill(cr);
  // Puddle by the pig.
  SetColour(cr, 0x9B7653);
  cairo_save(cr);
  // An ellipse is a unit circle drawn under a stretched transform, here 80 wide and 17 high from
  // the middle. The transform is undone before the fill, and the path keeps its shape.
  cairo_translate(cr, 606, 402);
  cairo_scale(cr, 80, 17);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  cairo_fill(cr);
  SetColour(cr, 0xB9D9EE, 0.6);
  cairo_save(cr);
  cairo_translate(cr, 612, 399);
  cairo_scale(cr, 50, 8);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  cairo_fill(cr);
  // Flowers at the right, under the butterfly.
  const uint32_t petals[4] = {kCoral, 0xFFFFFF, 0xC07BD3, 0xFFB347};
  int k = 0;
  for (int row = 0; row < 3; ++row)
    for (int x = 690 + row * 9; x < 840; x += 26) {
      // Each row starts 9 further right, and the hash moves every flower by up to 8 across and 6
      // down, which hides the grid. k runs on from row to row, so the four colours keep cycling.
      Flower(cr, x + (Hash(x, row, 3) % 9), 415 + row * 24 + (Hash(row, x, 5) % 7), 6.5, petals[k++ % 4]);
    }
  // Meadow flowers and grass.
  for (int i = 0; i < 26; ++i) {
    // Scatters over x 20..839 and y 440..579.
    const double x = 20 + Hash(i, 1, 9) % 820, y = 440 + Hash(i, 2, 9) % 140;
    // Keeps grass off the path by leaving out the whole band between 300 and 430. The flowers
    // below need no such test, since their x stays under 290.
    if (x > 300 && x < 430 && y < 588) continue;
    Tuft(cr, x, y, 0x4E9A37);
  }
  for (int i = 0; i < 10; ++i) {
    const double x = 30 + Hash(i, 3, 11) % 260, y = 470 + Hash(i, 4, 11) % 100;
    Flower(cr, x, y, 4.5, petals[i % 4]);
  }
}

// Eases between neighbouring points with 3t² - 2t³, which is level at both ends, so the pieces
// meet without a kink. Halfway from 470 to 560, at x = 515, the height is midway between 489 and
// 466, so 477.5. Past the last point it stays at 500.
double Shore(double x) {
  // Shoreline through fixed points, smoothly.
  const double px[] = {0, 150, 300, 470, 560, 640, 720, 844};
  const double py[] = {505, 498, 492, 489, 466, 458, 482, 500};
  for (int i = 0; i < 7; ++i) {
    if (x <= px[i + 1]) {
      const double t = (x - px[i]) / (px[i + 1] - px[i]);
      const double s = t * t * (3 - 2 * t);
      return py[i] + (py[i + 1] - py[i]) * s;
    }
  }
  return py[7];
}

void Sea(cairo_t* cr) {
  VGradient(cr, 0, 265, 0x58B4EA, 0xD6F2FF);
  cairo_paint(cr);
  Cloud(cr, 610, 70, 0.7, 0.9);
  Cloud(cr, 740, 130, 0.55, 0.85);
  // Sea.
  VGradient(cr, 265, 520, 0x4FB3DF, 0x2C8CC6);
  cairo_rectangle(cr, 0, 265, 844, 323);
  cairo_fill(cr);
  // A far island on the horizon.
  SetColour(cr, 0x5E9F6A);
  cairo_move_to(cr, 650, 266);
  cairo_curve_to(cr, 680, 236, 740, 234, 780, 266);
  cairo_close_path(cr);
  cairo_fill(cr);
  // Waves.
  SetColour(cr, 0xFFFFFF, 0.55);
  cairo_set_line_width(cr, 2.5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 48; ++i) {
    const double x = 10 + Hash(i, 7, 2) % 820, y = 285 + Hash(i, 8, 2) % 180;
    // Drops waves that would touch the foam or lie on the sand, so fewer than 48 may be drawn.
    if (y > Shore(x) - 12) continue;
    // Waves that would run through a sticker place are dropped too. The margin is 30 on the left
    // because a wave is drawn to the right of x and can be nearly 25 long.
    bool onPlace = false;
    for (const Place& p : kPlaces)
      if (p.page == 12 && x > p.x - 30 && x < p.x + 100 && y > p.y - 10 && y < p.y + 100) onPlace = true;
    if (onPlace) continue;
    // Waves grow towards the viewer: about 10 long at y = 285 and 24 at y = 457.
    const double len = 8 + (y - 265) / 12;
    cairo_move_to(cr, x, y);
    cairo_curve_to(cr, x + len * 0.3, y - 4, x + len * 0.7, y - 4, x + len, y);
    cairo_stroke(cr);
  }
  // Sand with a foamy edge.
  cairo_move_to(cr, 0, Shore(0));
  // Follows the shoreline in steps of 4 pixels, then closes along the bottom of the page, so sand
  // and foam share the same edge.
  for (int x = 4; x <= 844; x += 4) cairo_line_to(cr, x, Shore(x));
  cairo_line_to(cr, 844, 588);
  cairo_line_to(cr, 0, 588);
  cairo_close_path(cr);
  VGradient(cr, 455, 588, 0xF8DE8E, 0xEEC462);
  cairo_fill(cr);
  cairo_move_to(cr, -4, Shore(0));
  // The foam starts and ends 4 pixels outside the page so that its rounded ends are not seen. The
  // min holds the last step at the height of the page edge.
  for (int x = 4; x <= 848; x += 4) cairo_line_to(cr, x, Shore(std::min(x, 844)));
  SetColour(cr, 0xFFFFFF, 0.85);
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
  // Shells, a starfish and a beach umbrella.
  SetColour(cr, 0xF4A9A0);
  for (int i = 0; i < 7; ++i) {
    // y is measured from the shoreline at that x, so each shell lies 20..69 pixels down the sand
    // wherever the shore bends.
    const double x = 30 + Hash(i, 9, 4) % 520, y = Shore(x) + 20 + Hash(i, 10, 4) % 50;
    if (x > 380 && x < 540) continue;
    // Since y grows downwards, the angles from pi to 2 pi give the upper half of the circle.
    cairo_arc(cr, x, y, 4, M_PI, 2 * M_PI);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  SetColour(cr, kCoral);
  cairo_new_path(cr);
  for (int i = 0; i < 10; ++i) {
    // Ten points, 36 degrees apart from the top, switch between radius 15 and 6 and make five
    // arms. The round joins of the stroke then soften the tips.
    const double a = -M_PI / 2 + i * M_PI / 5, r = i % 2 ? 6 : 15;
    cairo_line_to(cr, 760 + r * std::cos(a), 550 + r * std::sin(a));
  }
  cairo_close_path(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, 3);
  cairo_stroke_preserve(cr);
  cairo_fill(cr);
  const double ux = 120, uy = 500, ur = 56;
  SetColour(cr, 0x8C6A4A);
  cairo_set_line_width(cr, 5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // The pole is drawn before the canopy, which hides its upper part.
  cairo_move_to(cr, ux, uy - ur);
  cairo_line_to(cr, ux + 8, 578);
  cairo_stroke(cr);
  // Canopy with a scalloped hem, then white stripes inside it.
  cairo_new_path(cr);
  cairo_arc(cr, ux, uy, ur, M_PI, 2 * M_PI);
  // The arc ends at the right, so the hem is built from right to left in five scallops of 2 * 56 /
  // 5 = 22.4 pixels, bringing the path back to its start.
  for (int i = 4; i >= 0; --i) {
    const double x1 = ux - ur + 2 * ur * (i + 1) / 5, x0 = ux - ur + 2 * ur * i / 5, w = x1 - x0;
    cairo_curve_to(cr, x1 - w / 3, uy - 9, x0 + w / 3, uy - 9, x0, uy);
  }
  cairo_close_path(cr);
  // Filling uses up the path, so a copy is kept to serve as the clip for the stripes. It is owned
  // here and must be destroyed.
  cairo_path_t* canopy = cairo_copy_path(cr);
  SetColour(cr, kCoral);
  cairo_fill(cr);
  cairo_save(cr);
  cairo_append_path(cr, canopy);
  cairo_clip(cr);
  SetColour(cr, 0xFFFFFF);
  // Two white wedges, for i = 1 and 3, fan out from a point 30 below the hem. Their radius of 112
  // reaches well past the canopy, and the clip trims them to its outline and scallops.
  for (int i = 1; i < 5; i += 2) {
    cairo_move_to(cr, ux, uy + 30);
    cairo_arc(cr, ux, uy + 30, ur * 2, M_PI + i * M_PI / 5 - 0.12, M_PI + (i + 1) * M_PI / 5 - 0.2);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  cairo_path_destroy(canopy);
  SetColour(cr, 0x8C6A4A);
  cairo_arc(cr, ux, uy - ur - 2, 4, 0, 2 * M_PI);
  cairo_fill(cr);
}

struct Point {
  double x, y;
};

// The closed lines where f crosses level, f sampled on a w x h grid whose border samples are all
// outside (inside: f < level). Marching squares; every line keeps the inside on the same side, and
// a saddle cell joins its inside corners when its centre is inside.
std::vector<std::vector<Point>> Contours(const std::vector<double>& f, int w, int h, double level) {
  // Gives every grid edge its own number: twice the index of its left or upper end, plus one when
  // it is vertical. With w = 10, point (3, 2) gives 46 and 47. The two cells sharing an edge
  // compute the same number, and that is what links their pieces of line.
  auto key = [w](int x, int y, bool vertical) { return (size_t(y) * w + x) * 2 + (vertical ? 1 : 0); };
  // Leads from the edge where a piece of line starts to the edge where it ends; at holds the
  // crossing point on each such edge.
  std::map<size_t, size_t> next;
  std::map<size_t, Point> at;
  for (int y = 0; y + 1 < h; ++y)
    for (int x = 0; x + 1 < w; ++x) {
      // Corners clockwise from the top left, and the edge leaving each corner clockwise.
      const int cx[4] = {x, x + 1, x + 1, x}, cy[4] = {y, y, y + 1, y + 1};
      const size_t edge[4] = {key(x, y, false), key(x + 1, y, true), key(x, y + 1, false), key(x, y, true)};
      double v[4];
      bool in[4];
      for (int k = 0; k < 4; ++k) v[k] = f[size_t(cy[k]) * w + cx[k]], in[k] = v[k] < level;
      int entering[2], leaving[2], ne = 0, nl = 0;
      for (int k = 0; k < 4; ++k) {
        const int k1 = (k + 1) % 4;
        if (in[k] == in[k1]) continue;
        // Places the crossing by linear interpolation: values 1.5 and 2.5 with level 2 give t =
        // 0.5. The ends lie on different sides of the level, so the divisor is not zero.
        const double t = (level - v[k]) / (v[k1] - v[k]);
        at[edge[k]] = Point{cx[k] + t * (cx[k1] - cx[k]), cy[k] + t * (cy[k1] - cy[k])};
        // Walking clockwise round the cell, an edge either enters the inside or leaves it. The two
        // kinds alternate, so their counts are equal: 0, 1 or 2.
        if (in[k1])
          entering[ne++] = k;
        else
          leaving[nl++] = k;
      }
      if (ne == 1) {
        // The piece runs from the leaving edge to the entering one. The next cell walks their
        // shared edge the other way, so an entering edge here is a leaving edge there and the
        // chain goes on.
        next[edge[leaving[0]]] = edge[entering[0]];
      } else if (ne == 2) {
        const bool joined = (v[0] + v[1] + v[2] + v[3]) / 4 < level;
        for (int i = 0; i < 2; ++i) {
          // The entering edge before this leaving one (clockwise), or after it when the centre joins.
          const int l = leaving[i];
          int pick = -1;
          for (int step = 1; step < 4 && pick < 0; ++step) {
            // Say corners 0 and 2 are inside, so edges 0 and 2 leave while 1 and 3 enter. Apart,
            // edge 0 pairs with 3 and cuts off corner 0; joined, it pairs with 1 and cuts off the
            // outside corner 1.
            const int k = joined ? (l + step) % 4 : (l + 4 - step) % 4;
            if (k == entering[0] || k == entering[1]) pick = k;
          }
          next[edge[l]] = edge[pick];
        }
      }
    }
  std::vector<std::vector<Point>> lines;
  // Takes any remaining edge and follows the links, erasing each one used. Back at the start the
  // link is gone, which ends the line. The outside border guarantees that no line runs off the
  // grid, so all of them close.
  while (!next.empty()) {
    std::vector<Point> line;
    size_t k = next.begin()->first;
    for (auto it = next.find(k); it != next.end(); it = next.find(k)) {
      line.push_back(at[k]);
      k = it->second;
      next.erase(it);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// The shoelace sum; its sign tells the direction of the line. The square (0,0), (1,0), (1,1),
// (0,1) gives 2 / 2 = 1. An empty line gives 0.
double Area(const std::vector<Point>& line) {
  double a = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const Point& p = line[i];
    const Point& q = line[(i + 1) % line.size()];
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2;
}

// The place of a sticker: its own silhouette grown a little, faintly filled and dashed. It stays
// inside the sticker's cut, so the sticker covers it once stuck.
void Outline(cairo_t* cr, const StickerArt& st, int px, int py) {
  // The margin round the ink keeps the border samples at least 3 from it and so outside the level
  // of 2, as Contours requires. Raising kGrow above kPad would leave lines open.
  constexpr int kPad = 3;
  constexpr double kGrow = 2.0, kLine = 2.0;
  const int w = st.pic.w + 2 * kPad, h = st.pic.h + 2 * kPad;
  std::vector<uint8_t> ink(size_t(w) * h, 0);
  for (int y = 0; y < st.pic.h; ++y)
    for (int x = 0; x < st.pic.w; ++x) ink[size_t(y + kPad) * w + x + kPad] = st.ink[size_t(y) * st.pic.w + x];
  std::vector<double> f = SquaredDistance(ink, w, h);
  // Plain distances make kGrow a number of pixels and suit the linear interpolation in Contours.
  for (double& d : f) d = std::sqrt(d);
  cairo_save(cr);
  cairo_translate(cr, px - kPad + 0.5, py - kPad + 0.5);  // samples sit at pixel centres
  cairo_new_path(cr);
  for (std::vector<Point>& line : Contours(f, w, h, kGrow)) {
    if (std::abs(Area(line)) < 30) continue;  // specks
    // One pass of smoothing takes off the pixel steps.
    std::vector<Point> smooth(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
      const Point& a = line[(i + line.size() - 1) % line.size()];
      const Point& b = line[(i + 1) % line.size()];
      // Each point is weighted two parts itself and one part each neighbour, wrapping round at the
      // ends. The result goes to a separate vector so that every point is worked out from
      // unsmoothed neighbours.
      smooth[i] = Point{(a.x + 2 * line[i].x + b.x) / 4, (a.y + 2 * line[i].y + b.y) / 4};
    }
    cairo_move_to(cr, smooth[0].x, smooth[0].y);
    for (size_t i = 1; i < smooth.size(); ++i) cairo_line_to(cr, smooth[i].x, smooth[i].y);
    cairo_close_path(cr);
  }
  // With even-odd filling, a line inside another is a hole, so gaps in the silhouette stay
  // unfilled.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  SetColour(cr, 0xFFFFFF, 0.22);
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, kLine);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  SetColour(cr, 0xFFFFFF, 0.25);
  // A faint solid line goes under the brighter dashes, so the shape can still be followed in the
  // gaps. The path is kept for the second stroke.
  cairo_stroke_preserve(cr);
  const double dash[2] = {6, 4};
  cairo_set_dash(cr, dash, 2, 0);
  SetColour(cr, 0xFFFFFF, 0.7);
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace

// Number 11 gives the farm and any other number the sea. The outlines go on last, over the
// finished scene, and st must reach every index named in kPlaces for that page.
Rgb PageScene(int number, const std::vector<StickerArt>& st, bool outlines) {
  Surface s(844, 588);
  if (number == 11)
    Farm(s.cr());
  else
    Sea(s.cr());
  if (outlines)
    for (const Place& p : kPlaces)
      if (p.page == number) Outline(s.cr(), st[p.index], p.x, p.y);
  return s.ToRgb();
}

namespace {

// Four 8 x 8 tiles side by side: top left, top right, bottom left, bottom right. Each pixel is
// either rim or magenta, with no blended edge.
Rgb Corners() {
  Rgb out(32, 8, kMagenta);
  for (int f = 0; f < 4; ++f)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        // Distance from the rounded corner's centre, for each corner of the page.
        const double cx = (f == 0 || f == 2) ? 8 : 0, cy = (f < 2) ? 8 : 0;
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        // Compares squared distances, 64 being the radius of 8 squared. In the first tile pixel
        // (0, 0) is at (-7.5, -7.5) from the centre, giving 112.5, so it becomes rim; (7, 7) gives
        // 0.5 and stays magenta.
        if (dx * dx + dy * dy > 64) out.at(f * 8 + x, y) = kRim;
      }
  return out;
}

}  // namespace

// Painted on the first call and kept, so every crop comes from the same pixels and the cost is
// paid once.
const Rgb& Frame() {
  static const Rgb frame = MakeFrame();
  return frame;
}

// Each picture is stored twice: encoded under its path in the game data, and plain by name for
// later use. Fonts must be loaded before this call, since many of the pictures contain text or
// emoji.
void MakeScreenArt(Output& out, const std::vector<StickerArt>& st) {
  auto put = [&](const std::string& name, const Rgb& img) {
    out.files["game/data005/" + name] = EncodeT5(img);
    out.pictures[name] = img;
  };
  const Rgb& f = Frame();
  // The top and bottom strips are 90 high (678 + 90 = 768), and the side strips in the next file
  // are 90 wide (934 + 90 = 1024). Together they leave an 844 x 588 opening, the size of a page
  // scene.
  put("m0006.dat", Stack({Crop(f, 0, 0, 1024, 90), Crop(f, 0, 678, 1024, 90)}, false));
  put("m0003.dat", Stack({Crop(f, 0, 90, 90, 588), Crop(f, 934, 90, 90, 588)}, true));
  put("m0002.dat", Corners());
  put("m0001.dat", Pattern());
  put("m0005.dat", Title(st));
  put("p0011.dat", PageScene(11, st, true));
  put("p0012.dat", PageScene(12, st, true));

  // The blank plate comes first, then pages 11 to 35, so page p is tile p - 10.
  std::vector<Rgb> marks{PageMark(-1)};
  for (int t = 0; t < 25; ++t) marks.push_back(PageMark(11 + t));
  put("b0017.dat", Stack(marks, false));

  // One label for each layout and wording. The order fixes the row of each label in the file.
  const int labelCounts[5] = {224, 99, 9, 1, 0};
  std::vector<Rgb> labels;
  for (int n : labelCounts) labels.push_back(CounterPicture(n));
  put("b0019.dat", Stack(labels, false));
  // Counts 2 to 223 are 222 numbers; 9 and 99 already have full labels, which leaves 220 tiles.
  Rgb numbers(30, 24 * 220);
  for (int n = 2; n <= 223; ++n) {
    if (n == 9 || n == 99) continue;
    // Tiles run from high counts to low, and the offset shrinks by one past each number left out:
    // 223 is tile 0, 100 is 123, 98 is 124, 10 is 212, 8 is 213 and 2 is 219.
    const int k = n <= 8 ? 221 - n : n <= 98 ? 222 - n : 223 - n;
    // The tile is cut from a complete label at the place where it will be laid, so any part of the
    // words inside its 30 pixels matches as well.
    Paste(numbers, Crop(CounterPicture(n), LayoutFor(n).tileX, 0, 30, 24), 0, 24 * k);
  }
  put("b0020.dat", numbers);

  // Menu buttons.
  put("b0015.dat", Button2(13, 20, 128, 50, kCoral, [](cairo_t* cr, bool) {
        DrawEmoji(cr, 0x1F6AA, 30, 23, 30);
        UseFont(cr, Font::Bold, 24);
        SetColour(cr, 0xFFFFFF);
        TextCentred(cr, "Quit", 82, 31);
      }));
  put("b0014.dat", Button2(885, 15, 64, 60, kPaper, [](cairo_t* cr, bool) { DrawEmoji(cr, 0x1F5A8, 32, 27, 40); }));
  put("b0001.dat", Button2(
                       417, 11, 190, 34, kSand,
                       [](cairo_t* cr, bool) {
                         DrawEmoji(cr, 0x1F9FD, 40, 15, 24);
                         UseFont(cr, Font::Bold, 20);
                         SetColour(cr, kInk);
                         TextCentred(cr, "Clear all", 108, 22);
                       },
                       10));
  put("b0012.dat", Button2(951, 15, 64, 60, kPaper, [](cairo_t* cr, bool) {
        SetColour(cr, kSky);
        cairo_arc(cr, 32, 27, 19, 0, 2 * M_PI);
        cairo_fill(cr);
        UseFont(cr, Font::Bold, 30);
        SetColour(cr, 0xFFFFFF);
        TextCentred(cr, "?", 32, 38);
      }));
  put("b0018.dat", Button2(350, 694, 64, 60, kPaper, [](cairo_t* cr, bool) { Arrow(cr, 32, 27, -1); }));
  put("b0002.dat", Button2(609, 694, 64, 60, kPaper, [](cairo_t* cr, bool) { Arrow(cr, 32, 27, 1); }));
  // Sheet buttons: the theme's picture on a tab with the sheet's number.
  const uint32_t tabColours[8] = {kSky, kGrass, 0x9FD8F5, 0x4FB3DF, kCoral, kSand, 0xB6E08E, 0xC07BD3};
  for (int i = 0; i < 8; ++i) {
    // Two groups of four with a gap for the counter between them: i = 0..3 gives 150 to 345, and i
    // = 4..7 gives 619 to 814.
    const int x = (i < 4 ? 150 : 619 - 4 * 65) + 65 * i;
    std::vector<Rgb> tiles;
    for (int current = 0; current < 2; ++current) {
      tiles.push_back(OnFrame(x, 9, 60, 65, [&](cairo_t* cr) {
        if (current) {
          for (int r = 4; r >= 1; --r) {
            SetColour(cr, 0xFFF3A0, 0.2);
            RoundedRect(cr, 3 - r, 2 - r, 54 + 2 * r, 58 + 2 * r, 12 + r);
            cairo_fill(cr);
          }
        }
        const double y = current ? 3 : 2;
        SetColour(cr, 0x2A0F30, 0.3);
        RoundedRect(cr, 3, y + 3, 54, 58, 11);
        cairo_fill(cr);
        SetColour(cr, current ? 0xFFFFFF : kPaper);
        RoundedRect(cr, 3, y, 54, 58, 11);
        cairo_fill(cr);
        SetColour(cr, tabColours[i]);
        // The clip gives the coloured band the rounded lower corners of the card. It is lifted
        // again before the border, which would otherwise lose its outer half.
        cairo_save(cr);
        RoundedRect(cr, 3, y, 54, 58, 11);
        cairo_clip(cr);
        cairo_rectangle(cr, 3, y + 44, 54, 14);
        cairo_fill(cr);
        cairo_restore(cr);
        RoundedRect(cr, 3, y, 54, 58, 11);
        SetColour(cr, current ? 0xF2C94C : Mix(kPaper, kInk, 0.3), current ? 1.0 : 0.55);
        cairo_set_line_width(cr, current ? 3 : 1.5);
        cairo_stroke(cr);
        DrawEmoji(cr, kSheetIcons[i], 30, y + 22, current ? 36 : 32);
        UseFont(cr, Font::Bold, 13);
        const uint32_t band = tabColours[i];
        // Weighted brightness picks a readable number colour: 0x9FD8F5 comes to about 202 and gets
        // dark ink, while 0x4FB3DF comes to about 154 and gets white.
        const double lum = 0.3 * ((band >> 16) & 255) + 0.59 * ((band >> 8) & 255) + 0.11 * (band & 255);
        SetColour(cr, lum > 180 ? kInk : 0xFFFFFF);
        TextCentred(cr, std::to_string(i + 1), 30, y + 55);
      }));
    }
    char name[32];
    // The eight sheets become b0004.dat to b0011.dat.
    std::snprintf(name, sizeof name, "b%04d.dat", 4 + i);
    put(name, Stack(tiles, false));
  }
  // Start button over the title picture (which sits at (282, 150)).
  {
    std::vector<Rgb> tiles;
    // Reads back the title stored above, so that put has to come first.
    const Rgb title = out.pictures["m0005.dat"];
    for (int pressed = 0; pressed < 2; ++pressed) {
      Surface s(124, 50);
      // Screen position minus title position gives (168, 388), the spot on the pale strip drawn in
      // Title. Moving the button means changing both.
      s.Put(Crop(title, 450 - 282, 538 - 150, 124, 50), 0, 0);
      cairo_t* cr = s.cr();
      SetColour(cr, 0x1B4D12, pressed ? 0.25 : 0.35);
      RoundedRect(cr, 3, pressed ? 5 : 6, 118, 42, 21);
      cairo_fill(cr);
      const double y = pressed ? 3 : 2;
      SetColour(cr, pressed ? 0x5FA640 : kGrass);
      RoundedRect(cr, 3, y, 118, 42, 21);
      cairo_fill_preserve(cr);
      SetColour(cr, 0x3E7A2A);
      cairo_set_line_width(cr, 2.5);
      cairo_stroke(cr);
      SetColour(cr, 0xFFFFFF);
      cairo_move_to(cr, 22, y + 10);
      cairo_line_to(cr, 40, y + 21);
      cairo_line_to(cr, 22, y + 32);
      cairo_close_path(cr);
      cairo_fill(cr);
      UseFont(cr, Font::Bold, 27);
      TextCentred(cr, "Play!", 78, y + 31);
      tiles.push_back(s.ToRgb());
    }
    put("b0013.dat", Stack(tiles, false));
  }
}

// Writes two files for each of the 224 stickers, the button states and the sticker picture, so st
// must hold at least that many.
void MakeStickerFiles(Output& out, const std::vector<StickerArt>& st) {
  for (int i = 0; i < 224; ++i) {
    char name[32];
    // Sheet and place both count from 1: sticker 0 is 0101, 28 is 0201 and 223 is 0828.
    std::snprintf(name, sizeof name, "%02d%02d.dat", i / 28 + 1, i % 28 + 1);
    const Rgb button = StickerButton(i);
    out.files[std::string("game/data005/b") + name] = EncodeT5(button);
    out.pictures[std::string("b") + name] = button;
    out.files[std::string("game/data005/s") + name] = EncodeT5(st[i].pic);
    out.pictures[std::string("s") + name] = st[i].pic;
  }
}

}  // namespace art
