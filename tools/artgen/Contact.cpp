// The contact sheet: the two screens as the program composes them, the counter for every
// count, and every picture at its size with its file name.
#include <cstdio>

#include "Art.h"

namespace art {
namespace {

// Puts the pictures collected in Output together on one large labelled sheet and stores it as a
// PNG. The screen functions cut single tiles out of the pictures and paste them at fixed screen
// positions; Sheet gathers the results in rows and draws them all in Render. The pictures are
// looked up by file name with the map's [] operator, which adds an empty picture for an unknown
// name, so the parts that fill the maps must run first.
Rgb Tile(const Rgb& img, int x, int y, int w, int h) { return Crop(img, x, y, w, h); }

Rgb OpeningScreen(Output& out) {
  Rgb s(1024, 768);
  const Rgb& pat = out.pictures["m0001.dat"];
  // The pattern is repeated every 8 pixels in both directions.
  for (int y = 0; y < 768; y += 8)
    for (int x = 0; x < 1024; x += 8) Paste(s, pat, x, y);
  Paste(s, out.pictures["m0005.dat"], 282, 150);
  Paste(s, Tile(out.pictures["b0013.dat"], 0, 0, 124, 50), 450, 538);
  return s;
}

// The counts 224, 99, 9, 1 and 0 show a row of the label picture as it stands. For the others a
// number tile is pasted over the label, nx pixels from its left edge.
void Counter(Output& out, Rgb& dst, int n, int x, int y) {
  const Rgb& labels = out.pictures["b0019.dat"];
  const Rgb& numbers = out.pictures["b0020.dat"];
  int label = 0, nx = -1;
  if (n == 224)
    label = 0;
  else if (n >= 100)
    label = 0, nx = 23;
  else if (n == 99)
    label = 1;
  else if (n >= 10)
    label = 1, nx = 19;
  else if (n == 9)
    label = 2;
  else if (n >= 2)
    label = 2, nx = 16;
  else if (n == 1)
    label = 3;
  else
    label = 4;
  Paste(dst, Tile(labels, 0, 24 * label, 190, 24), x, y);
  if (nx >= 0) {
    // The number rows run down from 223 and leave out 99 and 9, which need no tile. So 223 is row
    // 0, 100 is row 123, 98 is row 124, 10 is row 212 and 8 is row 213.
    const int k = n <= 8 ? 221 - n : n <= 98 ? 222 - n : 223 - n;
    Paste(dst, Tile(numbers, 0, 24 * k, 30, 24), x + nx, y);
  }
}

Rgb PlayingScreen(Output& out, const std::vector<StickerArt>& st) {
  Rgb s(1024, 768);
  const Rgb& h = out.pictures["m0006.dat"];
  const Rgb& v = out.pictures["m0003.dat"];
  // The frame comes in four strips, two from each picture, and leaves 844 x 588 pixels for the
  // page at (90, 90).
  Paste(s, Tile(h, 0, 0, 1024, 90), 0, 0);
  Paste(s, Tile(h, 0, 90, 1024, 90), 0, 678);
  Paste(s, Tile(v, 0, 0, 90, 588), 0, 90);
  Paste(s, Tile(v, 90, 0, 90, 588), 934, 90);
  // The page with two stickers stuck, the corner pieces, and one sticker in hand.
  Rgb page = out.pictures["p0011.dat"];
  // The page is a copy, so p0011.dat itself still appears without these stickers further down the
  // sheet.
  for (const Place& p : kPlaces)
    if (p.index == 29 || p.index == 50) Paste(page, st[p.index].pic, p.x, p.y, kMagenta);
  Paste(page, st[35].pic, 236, 228, kMagenta);
  const Rgb& corners = out.pictures["m0002.dat"];
  // The corner pieces are 8 x 8, hence 844 - 8 = 836 and 588 - 8 = 580.
  const int cx[4] = {0, 836, 0, 836}, cy[4] = {0, 0, 580, 580};
  for (int i = 0; i < 4; ++i) Paste(page, Tile(corners, 8 * i, 0, 8, 8), cx[i], cy[i], kMagenta);
  Paste(s, page, 90, 90);
  Paste(s, Tile(out.pictures["b0017.dat"], 0, 40, 196, 40), 414, 705);
  // 222 is 224 less the two stickers stuck on the page.
  Counter(out, s, 222, 417, 52);
  struct B {
    const char* file;
    int x, y, w, h;
  };
  const B menu[6] = {{"b0015.dat", 13, 20, 128, 50}, {"b0014.dat", 885, 15, 64, 60},  {"b0001.dat", 417, 11, 190, 34},
                     {"b0012.dat", 951, 15, 64, 60}, {"b0018.dat", 350, 694, 64, 60}, {"b0002.dat", 609, 694, 64, 60}};
  for (const B& b : menu) Paste(s, Tile(out.pictures[b.file], 0, 0, b.w, b.h), b.x, b.y);
  // Four buttons stand on each side of the top, and the second takes its lower tile because sheet
  // 2 is the one shown.
  for (int i = 0; i < 8; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "b%04d.dat", 4 + i);
    const int x = i < 4 ? 150 + 65 * i : 619 + 65 * (i - 4);
    Paste(s, Tile(out.pictures[name], 0, i == 1 ? 65 : 0, 60, 65), x, 9);
  }
  // The 28 buttons run down the left side, along the bottom in two groups and up the right side.
  // For example, n = 9 is at y = 629, n = 19 at x = 949 and n = 28 back up at y = 109.
  for (int b = 0; b < 28; ++b) {
    const int n = b + 1;
    int x, y;
    if (n <= 9)
      x = 15, y = 109 + 65 * (n - 1);
    else if (n <= 14)
      x = 15 + 65 * (n - 10), y = 694;
    else if (n <= 19)
      x = 689 + 65 * (n - 15), y = 694;
    else
      x = 949, y = 629 - 65 * (n - 20);
    // Sheet 2 starts at index 28, after the 28 stickers of sheet 1.
    const int index = 28 + b;
    // The state picks a 60 pixel column of the button picture, so the two stuck stickers take
    // column 4 at x = 240.
    const int state = (index == 29 || index == 50) ? 4 : index == 35 ? 2 : index == 31 ? 1 : 0;
    char name[32];
    std::snprintf(name, sizeof name, "b02%02d.dat", n);
    Paste(s, Tile(out.pictures[name], 60 * state, 0, 60, 60), x, y);
  }
  return s;
}

// A sticker's place on its page beside the same place with the sticker stuck, twice the size.
Rgb PlaceBesideSticker(Output& out, const StickerArt& st, const Place& p) {
  constexpr int kMargin = 8;
  const Rgb& page = out.pictures[p.page == 11 ? "p0011.dat" : "p0012.dat"];
  const Rgb place = Crop(page, p.x - kMargin, p.y - kMargin, st.pic.w + 2 * kMargin, st.pic.h + 2 * kMargin);
  Rgb stuck = place;
  Paste(stuck, st.pic, kMargin, kMargin, kMagenta);
  // Each half is drawn at twice the size with a 16 pixel gap between them. A place 76 wide gives 2
  // * (152 + 8) = 320, with the right half starting at 168.
  Rgb both(2 * (2 * place.w + kMargin), 2 * place.h, 0xF4F0F6);
  for (int y = 0; y < both.h; ++y)
    for (int x = 0; x < place.w * 2; ++x) {
      // Halving the coordinates repeats each source pixel in a 2 x 2 block.
      both.at(x, y) = place.at(x / 2, y / 2);
      both.at(x + 2 * (place.w + kMargin), y) = stuck.at(x / 2, y / 2);
    }
  return both;
}

// Lays out labelled pictures in rows.
class Sheet {
 public:
  explicit Sheet(int width) : width_(width) {}
  // A heading closes the row above it and takes 44 pixels; the next picture starts at the left
  // edge below.
  void Heading(const std::string& text) {
    NewRow();
    items_.push_back({text, Rgb(), 0, y_, true});
    y_ += 44;
  }
  void Add(const std::string& label, const Rgb& img) {
    // The label width is estimated at 8 pixels a character, because there is no surface to measure
    // on before Render.
    const int w = std::max(img.w, 8 * int(label.size()));
    // The first picture of a row is placed even when it is too wide, as a new row would not help
    // it.
    if (x_ > 20 && x_ + w > width_ - 20) NewRow();
    items_.push_back({label, img, x_, y_, false});
    x_ += w + 20;
    // The picture sits 20 pixels below the row's top, under its label.
    rowH_ = std::max(rowH_, img.h + 22);
  }
  // An empty row adds no height, so calling this twice in a row leaves no extra gap.
  void NewRow() {
    if (x_ > 20) y_ += rowH_ + 12;
    x_ = 20;
    rowH_ = 0;
  }
  Rgb Render() {
    // Closing the last row brings its height into y_ before the surface is sized.
    NewRow();
    Surface s(width_, y_ + 20);
    cairo_t* cr = s.cr();
    SetColour(cr, 0xF4F0F6);
    cairo_paint(cr);
    for (const Item& it : items_) {
      if (it.heading) {
        UseFont(cr, Font::Bold, 28);
        SetColour(cr, kPlum);
        cairo_move_to(cr, 20, it.y + 32);
        cairo_show_text(cr, it.label.c_str());
        continue;
      }
      UseFont(cr, Font::Regular, 13);
      SetColour(cr, kInk);
      cairo_move_to(cr, it.x, it.y + 14);
      cairo_show_text(cr, it.label.c_str());
      s.Put(it.img, it.x, it.y + 20);
    }
    return s.ToRgb();
  }

 private:
  struct Item {
    std::string label;
    Rgb img;
    int x, y;
    bool heading;
  };
  std::vector<Item> items_;
  int width_, x_ = 20, y_ = 20, rowH_ = 0;
};

}  // namespace

void MakeContactSheet(Output& out, const std::vector<StickerArt>& st) {
  Sheet sheet(2120);
  sheet.Heading("The screens as the program composes them");
  sheet.Add("opening screen", OpeningScreen(out));
  sheet.Add("playing screen (page 11, sheet 2)", PlayingScreen(out, st));
  sheet.Heading("Sticker places: each place beside its sticker stuck there (twice the size)");
  for (const Place& p : kPlaces) {
    char label[64];
    std::snprintf(label, sizeof label, "%s on page %d at (%d, %d)", Sticker(p.index).name, p.page, p.x, p.y);
    sheet.Add(label, PlaceBesideSticker(out, st[p.index], p));
  }
  sheet.Heading("Stickers-left counter, every count from 224 down to 0");
  // The 225 counts, 10 to a row in cells of 200 x 30, need 23 rows.
  Rgb strip(10 * 200, 23 * 30, 0xF4F0F6);
  for (int n = 224; n >= 0; --n) {
    const int i = 224 - n;
    Counter(out, strip, n, (i % 10) * 200, (i / 10) * 30);
  }
  sheet.Add("counter 224 .. 0", strip);
  sheet.Heading("Data files");
  for (const auto& [name, img] : out.pictures) {
    if (name[0] == 's' || (name[0] == 'b' && name.compare(1, 2, "00") != 0)) continue;  // below
    if (name == "b0020.dat") {  // the tall numbers picture, in columns
      // The picture is 220 number rows of 24 pixels, 5280 in all, which makes 8 columns of 660.
      Rgb cols(8 * 40, 660, 0xF4F0F6);
      for (int c = 0; c < 8; ++c) Paste(cols, Crop(img, 0, 660 * c, 30, 660), c * 40, 0);
      sheet.Add(name + " (in 8 columns)", cols);
      continue;
    }
    sheet.Add(name, img);
  }
  sheet.Heading("Sticker pictures s0101 .. s0828");
  for (const auto& [name, img] : out.pictures)
    if (name[0] == 's') sheet.Add(name, img);
  sheet.Heading("Sticker buttons b0101 .. b0828: normal, pointer over, pressed, released, used");
  for (const auto& [name, img] : out.pictures)
    if (name[0] == 'b' && name.compare(1, 2, "00") != 0) sheet.Add(name, img);
  sheet.Heading("Dialogs as shown, with their buttons");
  auto dialog = [&](const char* bkg, std::vector<std::pair<const char*, std::pair<int, int>>> buttons) {
    // The buttons are pasted on a copy, so the Resources section still shows the bare background.
    Rgb d = out.resources[bkg];
    for (const auto& [file, at] : buttons) Paste(d, out.resources[file], at.first, at.second);
    sheet.Add(bkg, d);
  };
  dialog("clearall.bmp", {{"yesup.bmp", {38, 288}}, {"noup.bmp", {196, 288}}});
  dialog("about.bmp", {{"okup.bmp", {114, 296}}});
  dialog("newsticker.bmp", {{"okdown.bmp", {114, 296}}});
  dialog("ending.bmp", {{"quitup.bmp", {450, 696}}});
  sheet.Heading("Resources");
  for (const auto& [name, img] : out.resources) sheet.Add(name, img);
  out.files["artgen/contact.png"] = EncodePng(sheet.Render());
}

}  // namespace art
