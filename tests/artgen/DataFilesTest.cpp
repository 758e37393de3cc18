// The generated data files: layout, sizes from the program's own descriptors, and the looks
// the program relies on (die-cut stickers on the key colour, seamless counter, button states).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ArtFiles.h"
#include "persistence/FileNames.h"
#include "persistence/SpriteSheetInfo.h"
#include "play/StickerOverPosition.h"

using artfiles::DataPath;
using artfiles::Picture;
using artfiles::ReadPicture;

namespace {

// Loads the generated pictures from the built game folder and holds them against the tile tables,
// names and sticker positions that the program itself uses. BookPlaces picks out the stickers with
// a place on the two book pages, AllDescribed pairs picture names with their tiles, and Data reads
// one file. Tests that look at pixels first assert that the error text is empty, because
// Picture::at does no bounds check and relies on a valid layout. Pixels are compared as 0x00RRGGBB
// values with a top-left origin.
struct BookPlace {
  int index, page, x, y;  // page index 0 or 1
};

// The places on the book's two pages, from the program's table.
std::vector<BookPlace> BookPlaces() {
  std::vector<BookPlace> places;
  for (int i = 0; i < NUMBEROFSTICKERGRAPHICS; ++i) {
    // Stickers whose page number has no page index are left out. The table index is kept in the
    // result because the picture names are looked up by it.
    const int page = PageIndexOfPageNumber(g_StickerPositions[i].page);
    if (page != NO_PAGE_INDEX) places.push_back({i, page, g_StickerPositions[i].x, g_StickerPositions[i].y});
  }
  return places;
}

constexpr uint32_t kMagenta = 0xFF00FF;

// A missing or malformed file does not throw: it comes back with its error text set, which the
// caller has to check before reading pixels.
Picture Data(const std::string& name) { return ReadPicture(DataPath(name), "T5"); }

// The tiles pointer is borrowed from the program's tables, and count must not exceed the number of
// entries behind it.
struct Described {
  std::string name;
  int count;
  const TileRect* tiles;
};

std::vector<Described> AllDescribed() {
  std::vector<Described> d;
  for (const SpriteSheetInfo* i : {&g_TitleInfo, &g_HorizontalStripsInfo, &g_VerticalStripsInfo, &g_PageMarksInfo,
                                   &g_NumbersInfo, &g_CounterLabelsInfo})
    d.push_back({i->name, i->count, i->tiles});
  d.push_back({g_StartButtonName, 2, g_StartButtonTiles});
  // Entry i belongs to g_CommandButtonNames[i], so both lists must keep the same order. Four of
  // the six buttons share the small tile set.
  const TileRect* menu[6] = {g_QuitButtonTiles,  g_SmallButtonTiles, g_ClearAllButtonTiles,
                             g_SmallButtonTiles, g_SmallButtonTiles, g_SmallButtonTiles};
  for (int i = 0; i < 6; ++i) d.push_back({g_CommandButtonNames[i], 2, menu[i]});
  for (int i = 0; i < 8; ++i) d.push_back({g_SheetButtonNames[i], 2, g_SheetButtonTiles});
  for (int i = 0; i < NUMBEROFSTICKERGRAPHICS; ++i) d.push_back({g_StickerButtonNames[i], 5, g_StickerButtonTiles});
  return d;
}

// Shift 16 gives red, 8 green and 0 blue, so Channel(0xFF00FF, 8) is 0.
int Channel(uint32_t c, int shift) { return int((c >> shift) & 255); }
// The paper edge: light and without colour (a blend with the key colour is pink or purple).
bool PaperEdge(uint32_t c) {
  const int r = Channel(c, 16), g = Channel(c, 8), b = Channel(c, 0);
  // Both limits are needed. White half mixed with magenta, about 0xFF80FF, fails on its lowest
  // channel (128). The paler mix 0xFFC0FF passes that with 192 but fails on the spread, 255 - 192
  // = 63. A light grey such as 0xA0A0A0 passes both.
  return std::min({r, g, b}) >= 150 && std::max({r, g, b}) - std::min({r, g, b}) <= 24;
}

}  // namespace

TEST(DataFiles, EveryTiledPictureIsExactlyAsLargeAsItsTiles) {
  for (const Described& d : AllDescribed()) {
    SCOPED_TRACE(d.name);
    const Picture p = Data(d.name);
    ASSERT_EQ(p.error, "");
    // Grows to the farthest right and bottom edge of the tiles: two tiles 60 wide at x 0 and 60
    // give 120. Asking for equality rejects surplus pixels as well as missing ones.
    int w = 0, h = 0;
    for (int t = 0; t < d.count; ++t) {
      w = std::max(w, d.tiles[t].x + d.tiles[t].width);
      h = std::max(h, d.tiles[t].y + d.tiles[t].height);
    }
    EXPECT_EQ(p.w, w);
    EXPECT_EQ(p.h, h);
  }
}

TEST(DataFiles, UntiledPicturesHaveTheirSizes) {
  // The pattern is drawn on an 8-pixel grid, so only its top-left 8 x 8 ever shows.
  const struct {
    // The page size 844 x 588 is also the limit in the sticker placement test below, so a change
    // here has to be made there too.
    std::string name;
    int w, h;
  } cases[] = {{g_BackgroundInfo.name, 8, 8},
               {g_PageBackgroundNames[0], 844, 588},
               {g_PageBackgroundNames[1], 844, 588},
               {g_PageCornersName, 32, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture p = Data(c.name);
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.w, c.w);
    EXPECT_EQ(p.h, c.h);
  }
}

TEST(DataFiles, TheUsualBitmapSignatureIsNotUsed) {
  const auto bytes = artfiles::ReadAll(DataPath(g_TitleInfo.name));
  // A missing file reads as an empty vector, so this has to stop the test before the two bytes are
  // indexed.
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes[0], 'T');
  EXPECT_EQ(bytes[1], '5');
}

TEST(StickerPictures, WhiteDieCutEdgeOnMagentaWithoutBlends) {
  for (int i = 0; i < NUMBEROFSTICKERGRAPHICS; ++i) {
    SCOPED_TRACE(g_StickerPictureNames[i]);
    const Picture p = Data(g_StickerPictureNames[i]);
    ASSERT_EQ(p.error, "");
    // Only the longer side is held to 80 to 100 pixels; the shorter one may be smaller.
    EXPECT_GE(std::max(p.w, p.h), 80);
    EXPECT_LE(std::max(p.w, p.h), 100);
    for (auto [x, y] : {std::pair{0, 0}, {p.w - 1, 0}, {0, p.h - 1}, {p.w - 1, p.h - 1}})
      EXPECT_EQ(p.at(x, y), kMagenta);
    // Every picture pixel within 2 pixels of the key colour is the white edge: no pinkish blends.
    std::vector<uint8_t> key(size_t(p.w) * p.h), nearKey(key.size()), tmp(key.size());
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) key[size_t(y) * p.w + x] = p.at(x, y) == kMagenta;
    for (int y = 0; y < p.h; ++y)  // grow by 2 across, then down
      for (int x = 0; x < p.w; ++x) {
        uint8_t v = 0;
        // The range is clamped to the row, so pixels beyond the picture do not count as key
        // colour.
        for (int d = std::max(0, x - 2); d <= std::min(p.w - 1, x + 2); ++d) v |= key[size_t(y) * p.w + d];
        tmp[size_t(y) * p.w + x] = v;
      }
    // Reading tmp instead of key turns the two passes into a 5 x 5 square: a key pixel at (10, 10)
    // marks x 8 to 12 in its row, then that whole strip in rows 8 to 12. Diagonal neighbours are
    // therefore covered too.
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) {
        uint8_t v = 0;
        for (int d = std::max(0, y - 2); d <= std::min(p.h - 1, y + 2); ++d) v |= tmp[size_t(d) * p.w + x];
        nearKey[size_t(y) * p.w + x] = v;
      }
    int bad = 0, inside = 0;
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) {
        if (key[size_t(y) * p.w + x]) continue;
        ++inside;
        if (nearKey[size_t(y) * p.w + x] && !PaperEdge(p.at(x, y))) ++bad;
      }
    EXPECT_EQ(bad, 0);
    // Without this an entirely magenta picture would pass with no bad pixels. A 90 x 90 picture
    // needs more than 2700 pixels of sticker.
    EXPECT_GT(inside, p.w * p.h / 3);
  }
}

TEST(StickerPictures, PlaceableStickersFitInsideThePageAtTheirPlaces) {
  for (const auto& pl : BookPlaces()) {
    SCOPED_TRACE(pl.index);
    const Picture p = Data(g_StickerPictureNames[pl.index]);
    ASSERT_EQ(p.error, "");
    // Equality is allowed: a sticker ending at 844 has its last column at x 843, the last one of
    // the page.
    EXPECT_LE(pl.x + p.w, 844);
    EXPECT_LE(pl.y + p.h, 588);
  }
}

TEST(PageScenes, EachPlaceShowsItsStickersOutlineExactlyThere) {
  const Picture pages[2] = {Data(g_PageBackgroundNames[0]), Data(g_PageBackgroundNames[1])};
  ASSERT_EQ(pages[0].error, "");
  ASSERT_EQ(pages[1].error, "");
  // The weights add up to 1, so the brightness runs from 0 to 255.
  auto lum = [](uint32_t c) { return 0.3 * Channel(c, 16) + 0.59 * Channel(c, 8) + 0.11 * Channel(c, 0); };
  for (const auto& pl : BookPlaces()) {
    SCOPED_TRACE(pl.index);
    const Picture st = Data(g_StickerPictureNames[pl.index]);
    ASSERT_EQ(st.error, "");
    const Picture& page = pages[pl.page];
    // The bounds come first because the loops and the ring test ask for coordinates outside the
    // picture, which count as not sticker.
    auto in = [&](int x, int y) { return x >= 0 && y >= 0 && x < st.w && y < st.h && st.at(x, y) != kMagenta; };
    // The page under the sticker (where its place is drawn), against the page just outside it, with the
    // sticker moved by (dx, dy).
    auto contrast = [&](int dx, int dy) {
      double under = 0, outside = 0;
      int nu = 0, no = 0;
      for (int y = -4; y < st.h + 4; ++y)
        for (int x = -4; x < st.w + 4; ++x) {
          const int px = pl.x + x + dx, py = pl.y + y + dy;
          if (px < 0 || py < 0 || px >= page.w || py >= page.h) continue;
          const bool inside = in(x, y);
          // Picks pixels 4 away from the shape along an axis, with none of it 3 away. For a
          // straight left edge at x 10, x 6 is in the ring and x 7 is not. The gap keeps an
          // outline drawn slightly larger than the sticker out of the outside average.
          const bool ring = !inside && !in(x - 3, y) && !in(x + 3, y) && !in(x, y - 3) && !in(x, y + 3) &&
                            (in(x - 4, y) || in(x + 4, y) || in(x, y - 4) || in(x, y + 4));
          if (inside) under += lum(page.at(px, py)), ++nu;
          if (ring) outside += lum(page.at(px, py)), ++no;
        }
      // The counts are raised to at least 1 so that an empty group does not divide by zero.
      return under / std::max(nu, 1) - outside / std::max(no, 1);
    };
    const double here = contrast(0, 0);
    // The place must be lighter than its surroundings by more than 5 levels on average, and the
    // loop below requires every 6-pixel shift to lower that difference. Together they tie the
    // drawing to the table's position.
    EXPECT_GT(here, 5.0);
    for (auto [dx, dy] : {std::pair{6, 0}, {-6, 0}, {0, 6}, {0, -6}})
      EXPECT_GT(here, contrast(dx, dy)) << dx << " " << dy;
  }
}

TEST(Counter, NumberTilesMatchTheLabelAtTheirEdgesAndDifferFromEachOther) {
  const Picture labels = Data(g_CounterLabelsInfo.name);
  const Picture numbers = Data(g_NumbersInfo.name);
  ASSERT_EQ(labels.error, "");
  ASSERT_EQ(numbers.error, "");
  // Count range, label tile, and where the number tile is drawn within the label.
  const struct { int from, to, label, offset; } ranges[] = {{100, 223, 0, 23}, {10, 98, 1, 19}, {2, 8, 2, 16}};
  // A number tile is 30 wide and is drawn over the label, so only its columns 0 and 29 have to
  // continue the label. For 100 they are compared with label columns 23 and 52.
  for (const auto& r : ranges) {
    for (int n = r.from; n <= r.to; ++n) {
      SCOPED_TRACE(n);
      const TileRect& t = g_NumbersInfo.tiles[n];
      const TileRect& l = g_CounterLabelsInfo.tiles[r.label];
      for (int y = 0; y < 24; ++y) {
        for (int x : {0, 29}) {
          ASSERT_EQ(numbers.at(t.x + x, t.y + y), labels.at(l.x + r.offset + x, l.y + y)) << "x " << x << " y " << y;
        }
      }
      // The last number of a range has no successor inside it, so 98 is not compared with 99.
      if (n < r.to) {
        const TileRect& u = g_NumbersInfo.tiles[n + 1];
        int differ = 0;
        for (int y = 0; y < 24; ++y)
          for (int x = 0; x < 30; ++x) differ += numbers.at(t.x + x, t.y + y) != numbers.at(u.x + x, u.y + y);
        EXPECT_GT(differ, 10);
      }
    }
  }
}

TEST(StickerButtons, FiveStatesWithReleasedLikePointerOver) {
  for (int i = 0; i < NUMBEROFSTICKERGRAPHICS; ++i) {
    SCOPED_TRACE(g_StickerButtonNames[i]);
    const Picture p = Data(g_StickerButtonNames[i]);
    ASSERT_EQ(p.error, "");
    // Counts the differing pixels of two states, which lie side by side as 60 x 60 squares; state
    // 3 starts at x 180.
    auto diff = [&](int a, int b) {
      int n = 0;
      for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) n += p.at(60 * a + x, y) != p.at(60 * b + x, y);
      return n;
    };
    EXPECT_EQ(diff(1, 3), 0);
    // State 3 equals state 1, so the pairs with 1 also tell 3 from 0 and 2. More than 200 of the
    // 3600 pixels must differ.
    for (auto [a, b] : {std::pair{0, 1}, {0, 2}, {1, 2}, {0, 4}, {2, 4}}) EXPECT_GT(diff(a, b), 200) << a << " " << b;
  }
}

TEST(CornerPieces, TheKeyColourOnlyWhereThePageShowsThrough) {
  const Picture p = Data(g_PageCornersName);
  ASSERT_EQ(p.error, "");
  // Frames: top left, top right, bottom left, bottom right; the outer corner pixel covers the
  // page, the inner corner pixel lets it show.
  const struct {
    // Coordinates are local to an 8 x 8 frame, and 8 * f is added on use: the outer corner of
    // frame 1 is at x 15.
    int outerX, outerY, innerX, innerY;
  } frames[] = {{0, 0, 7, 7}, {7, 0, 0, 7}, {0, 7, 7, 0}, {7, 7, 0, 0}};
  for (int f = 0; f < 4; ++f) {
    SCOPED_TRACE(f);
    EXPECT_NE(p.at(8 * f + frames[f].outerX, frames[f].outerY), kMagenta);
    EXPECT_EQ(p.at(8 * f + frames[f].innerX, frames[f].innerY), kMagenta);
  }
}
