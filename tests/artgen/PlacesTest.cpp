// The dashed places on the two pages, drawn by the generator: each shows its own sticker's shape,
// and the sticker stuck there covers it.
#include <gtest/gtest.h>

#include "Art.h"

namespace {

// Draws each page twice, with and without its places, and takes the pixels that differ as the
// place. Those pixels are then held against the sticker's ink (its shape) and mask (its cut-out)
// at the same position. Fonts are initialised before any sticker or page is drawn.
TEST(PagePlaces, EachOutlineIsItsStickersSilhouetteALittleGrownAndHidesUnderIt) {
  art::InitFonts();
  const std::vector<art::StickerArt> stickers = art::MakeStickers();
  for (int page : {11, 12}) {
    const art::Rgb with = art::PageScene(page, stickers, true), without = art::PageScene(page, stickers, false);
    for (const art::Place& p : art::kPlaces) {
      if (p.page != page) continue;
      SCOPED_TRACE(art::Sticker(p.index).name);
      const art::StickerArt& st = stickers[p.index];
      auto at = [&](const std::vector<uint8_t>& m, int x, int y) {
        return x >= 0 && y >= 0 && x < st.pic.w && y < st.pic.h && m[size_t(y) * st.pic.w + x];
      };
      // The squared limit of 20 reaches about 4.5 pixels: an offset of (4, 2) gives 20 and counts,
      // (4, 3) gives 25 and does not.
      auto nearInk = [&](int x, int y) {
        for (int dy = -4; dy <= 4; ++dy)
          for (int dx = -4; dx <= 4; ++dx)
            if (dx * dx + dy * dy <= 20 && at(st.ink, x + dx, y + dy)) return true;
        return false;
      };
      int marked = 0, outsideCut = 0, farFromInk = 0, ink = 0, inkMarked = 0;
      // The margin of 8 catches marks drawn outside the sticker's picture, where the mask reads as
      // false.
      for (int y = -8; y < st.pic.h + 8; ++y)
        for (int x = -8; x < st.pic.w + 8; ++x) {
          const int px = p.x + x, py = p.y + y;
          if (px < 0 || py < 0 || px >= with.w || py >= with.h) continue;
          const bool changed = with.at(px, py) != without.at(px, py);
          if (at(st.ink, x, y)) ++ink, inkMarked += changed;
          if (!changed) continue;
          ++marked;
          outsideCut += !at(st.mask, x, y);
          farFromInk += !nearInk(x, y);
        }
      // An undrawn place would pass the two zero checks below.
      EXPECT_GT(marked, 0);
      EXPECT_EQ(outsideCut, 0) << "pixels of the place show round the stuck sticker";
      EXPECT_EQ(farFromInk, 0) << "pixels of the place lie more than a little beyond the sticker's shape";
      EXPECT_GT(inkMarked, ink * 97 / 100) << "the sticker's shape is not all inside its place";
    }
  }
}

}  // namespace
