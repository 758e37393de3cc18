// The 224 stickers: which picture each one shows, its die-cut picture and its button.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

#include "Art.h"

namespace art {
namespace {

// Eight sheets of 28, in sticker index order. The placeable ones sit at their fixed indexes.
const StickerInfo kStickers[224] = {
    // 1 pets and animals
    {0x1F415, "dog"},
    {0x1F408, "cat"},
    {0x1F407, "rabbit"},
    {0x1F439, "hamster"},
    {0x1F401, "mouse"},
    {0x1F99C, "parrot"},
    {0x1F422, "turtle"},
    {0x1F429, "poodle"},
    {0x1F981, "lion"},
    {0x1F405, "tiger"},
    {0x1F418, "elephant"},
    {0x1F992, "giraffe"},
    {0x1F993, "zebra"},
    {0x1F412, "monkey"},
    {0x1F43C, "panda"},
    {0x1F428, "koala"},
    {0x1F43B, "bear"},
    {0x1F98A, "fox"},
    {0x1F99D, "raccoon"},
    {0x1F994, "hedgehog"},
    {0x1F998, "kangaroo"},
    {0x1F427, "penguin"},
    {0x1F989, "owl"},
    {0x1F438, "frog"},
    {0x1F42B, "camel"},
    {0x1F99B, "hippo"},
    {0x1F98F, "rhino"},
    {0x1F9A5, "sloth"},
    // 2 farm and country
    {0x1F69C, "tractor"},
    {0x1F413, "rooster"},
    {0x1F411, "sheep"},
    {0x1F40E, "horse"},
    {0x1F410, "goat"},
    {0x1F416, "pig"},
    {0x1F986, "duck"},
    {0x1F404, "cow"},
    {0x1F424, "chick"},
    {0x1F423, "hatching chick"},
    {0x1F3E1, "house"},
    {0x1F33B, "sunflower"},
    {0x1F33D, "corn"},
    {0x2600, "sun"},
    {0x1F955, "carrot"},
    {0x1F34E, "apple"},
    {0x1F33E, "wheat"},
    {0x1F95B, "milk"},
    {0x1F95A, "egg"},
    {0x1F402, "ox"},
    {0x1F983, "turkey"},
    {0x1F36F, "honey"},
    {0x1F333, "tree"},
    {0x1F332, "fir tree"},
    {0x1F344, "mushroom"},
    {0x1F9C0, "cheese"},
    {0x1F35E, "bread"},
    {0x1F9FA, "basket"},
    // 3 sky and garden
    {0x1F308, "rainbow"},
    {0x2B50, "star"},
    {0x1F319, "moon"},
    {0x2708, "aeroplane"},
    {0x1F680, "rocket"},
    {0x1FA81, "kite"},
    {0x1F337, "tulip"},
    {0x1F339, "rose"},
    {0x1F33A, "hibiscus"},
    {0x1F388, "balloon"},
    {0x26C4, "snowman"},
    {0x2614, "umbrella"},
    {0x26A1, "lightning"},
    {0x2744, "snowflake"},
    {0x2604, "comet"},
    {0x2601, "cloud"},
    {0x26C5, "sun and cloud"},
    {0x1FA82, "parachute"},
    {0x1F681, "helicopter"},
    {0x1FAB4, "pot plant"},
    {0x1F54A, "gull"},
    {0x1F985, "eagle"},
    {0x1F331, "seedling"},
    {0x1F340, "clover"},
    {0x1F98B, "butterfly"},
    {0x1F490, "bouquet"},
    {0x1F338, "blossom"},
    {0x1F6F8, "flying saucer"},
    // 4 sea and beach
    {0x1F433, "whale"},
    {0x1F419, "octopus"},
    {0x1F420, "tropical fish"},
    {0x1F421, "blowfish"},
    {0x1F988, "shark"},
    {0x1F41A, "shell"},
    {0x1F9AD, "seal"},
    {0x1F991, "squid"},
    {0x1F99E, "lobster"},
    {0x1F990, "shrimp"},
    {0x1FAB8, "coral"},
    {0x1FABC, "jellyfish"},
    {0x1F3D6, "beach"},
    {0x1F3DD, "island"},
    {0x1F30A, "wave"},
    {0x2693, "anchor"},
    {0x1F41F, "fish"},
    {0x1F6A2, "ship"},
    {0x1F6F6, "canoe"},
    {0x1F6DF, "ring buoy"},
    {0x1F42C, "dolphin"},
    {0x26F5, "sailing boat"},
    {0x1F6A4, "speedboat"},
    {0x1F334, "palm tree"},
    {0x1F3C4, "surfer"},
    {0x1F93F, "diving mask"},
    {0x1F980, "crab"},
    {0x1F9A6, "otter"},
    // 5 food and treats
    {0x1F353, "strawberry"},
    {0x1F34C, "banana"},
    {0x1F349, "watermelon"},
    {0x1F347, "grapes"},
    {0x1F352, "cherries"},
    {0x1F350, "pear"},
    {0x1F34A, "orange"},
    {0x1F34B, "lemon"},
    {0x1F34D, "pineapple"},
    {0x1F95D, "kiwi"},
    {0x1F351, "peach"},
    {0x1FAD0, "blueberries"},
    {0x1F355, "pizza"},
    {0x1F354, "burger"},
    {0x1F32D, "hot dog"},
    {0x1F35F, "chips"},
    {0x1F968, "pretzel"},
    {0x1F95E, "pancakes"},
    {0x1F9C1, "cupcake"},
    {0x1F370, "cake"},
    {0x1F369, "doughnut"},
    {0x1F36A, "biscuit"},
    {0x1F366, "ice cream"},
    {0x1F36D, "lollipop"},
    {0x1F36C, "sweet"},
    {0x1F36B, "chocolate"},
    {0x1F382, "birthday cake"},
    {0x1F950, "croissant"},
    // 6 things that go
    {0x1F697, "car"},
    {0x1F695, "taxi"},
    {0x1F699, "jeep"},
    {0x1F68C, "bus"},
    {0x1F68E, "trolleybus"},
    {0x1F3CE, "racing car"},
    {0x1F693, "police car"},
    {0x1F691, "ambulance"},
    {0x1F692, "fire engine"},
    {0x1F690, "minibus"},
    {0x1F6FB, "pickup"},
    {0x1F69A, "lorry"},
    {0x1F69B, "big lorry"},
    {0x1F6B2, "bicycle"},
    {0x1F6F4, "scooter"},
    {0x1F6F5, "moped"},
    {0x1F3CD, "motorbike"},
    {0x1F682, "steam train"},
    {0x1F686, "train"},
    {0x1F687, "underground"},
    {0x1F68A, "tram"},
    {0x1F69D, "monorail"},
    {0x1F684, "fast train"},
    {0x1F6A0, "cable car"},
    {0x1F6A1, "gondola"},
    {0x1F6FA, "rickshaw"},
    {0x1F6F9, "skateboard"},
    {0x1F6F7, "sledge"},
    // 7 bugs and flowers
    {0x1F41D, "bee"},
    {0x1F41E, "ladybird"},
    {0x1F41B, "caterpillar"},
    {0x1F41C, "ant"},
    {0x1F997, "cricket"},
    {0x1F40C, "snail"},
    {0x1FAB2, "beetle"},
    {0x1FAB1, "worm"},
    {0x1F98E, "lizard"},
    {0x1F33C, "daisy"},
    {0x1FAB7, "lotus"},
    {0x1FABB, "hyacinth"},
    {0x1F33F, "herb"},
    {0x2618, "shamrock"},
    {0x1F341, "maple leaf"},
    {0x1F342, "autumn leaves"},
    {0x1F343, "leaves"},
    {0x1F335, "cactus"},
    {0x1F38B, "wish tree"},
    {0x1FABA, "nest"},
    {0x1F43F, "chipmunk"},
    {0x1F99A, "peacock"},
    {0x1F9A9, "flamingo"},
    {0x1F9A2, "swan"},
    {0x1F577, "spider"},
    {0x1F9A1, "badger"},
    {0x1F9AB, "beaver"},
    {0x1F9A8, "skunk"},
    // 8 toys and play
    {0x1F9F8, "teddy"},
    {0x26BD, "football"},
    {0x1F3C0, "basketball"},
    {0x1F3BE, "tennis"},
    {0x1F3D0, "volleyball"},
    {0x1FA80, "yo-yo"},
    {0x1F3A8, "paints"},
    {0x1F58D, "crayon"},
    {0x1F941, "drum"},
    {0x1F3B8, "guitar"},
    {0x1F3BA, "trumpet"},
    {0x1F3B9, "piano"},
    {0x1F3BB, "violin"},
    {0x1F3B2, "dice"},
    {0x1F9E9, "puzzle"},
    {0x1FA85, "pinata"},
    {0x1FA86, "dolls"},
    {0x1F381, "present"},
    {0x1F380, "bow"},
    {0x1F995, "dinosaur"},
    {0x1F996, "t-rex"},
    {0x1F916, "robot"},
    {0x1F451, "crown"},
    {0x1F3F0, "castle"},
    {0x1F3A0, "carousel"},
    {0x1F6DD, "slide"},
    {0x1FA83, "boomerang"},
    {0x1F3D3, "ping pong"},
};

// DrawArt scales each glyph so its longer side is 84 pixels; the other side keeps the proportion.
constexpr int kArtSize = 84;  // longer side of the picture inside the cut
constexpr int kClose = 9;     // the cut follows the art this far out, then comes back in
constexpr int kEdge = 4;      // white edge width

// Squared Euclidean distance transform (Felzenszwalb); f holds 0 on the set, a big value elsewhere.
void Edt1(std::vector<double>& f, int n, int stride, int start) {
  // Each sample i is a parabola g[i] + (q - i)^2, and the answer at q is the lowest one there. v
  // lists the parabolas that form this lower envelope, and parabola v[k] wins between z[k] and z[k
  // + 1]. The work is linear in n, which must be at least 1. For g = 0, big, big, 0 the envelope
  // ends as samples 0 and 3 meeting at 1.5, so d = 0, 1, 1, 0.
  std::vector<double> d(n), z(n + 1), g(n);
  std::vector<int> v(n);
  // Copied out of the grid first, so one routine serves both columns (stride w) and rows (stride
  // 1).
  for (int i = 0; i < n; ++i) g[i] = f[start + size_t(i) * stride];
  int k = 0;
  v[0] = 0;
  z[0] = -1e30;
  z[1] = 1e30;
  for (int q = 1; q < n; ++q) {
    double s;
    for (;;) {
      // s is where the parabola of q crosses the last one kept. To the right of s the new one is
      // lower, since all have the same width.
      s = ((g[q] + double(q) * q) - (g[v[k]] + double(v[k]) * v[k])) / (2.0 * q - 2.0 * v[k]);
      if (s <= z[k] && k > 0) {
        // The crossing lies before the last parabola's own start, so that one is never lowest.
        // Drop it and try again against the one before.
        --k;
      } else {
        break;
      }
    }
    if (s <= z[k]) {  // k == 0
      v[0] = q;
      z[0] = -1e30;
      z[1] = 1e30;
      continue;
    }
    ++k;
    v[k] = q;
    z[k] = s;
    // The newest parabola reaches to infinity. This end mark is also what stops the lookup loop
    // below from running past the list.
    z[k + 1] = 1e30;
  }
  // Second sweep: q only rises, so k only moves forward and each sample reads its winner without a
  // search.
  k = 0;
  for (int q = 0; q < n; ++q) {
    while (z[k + 1] < q) ++k;
    d[q] = double(q - v[k]) * (q - v[k]) + g[v[k]];
  }
  for (int i = 0; i < n; ++i) f[start + size_t(i) * stride] = d[i];
}

// Fills every region not reachable from the border.
void FillHoles(std::vector<uint8_t>& m, int w, int h) {
  // Flood fill from the border through unset pixels, using the four direct neighbours only. A gap
  // that is open just diagonally does not leak, so the area behind it counts as a hole and is
  // filled.
  std::vector<uint8_t> outside(m.size(), 0);
  std::vector<int> stack;
  auto push = [&](int x, int y) {
    const size_t i = size_t(y) * w + x;
    if (!m[i] && !outside[i]) {
      // Marked when pushed, not when popped, so each pixel enters the stack at most once, even the
      // corners that both border loops visit.
      outside[i] = 1;
      stack.push_back(int(i));
    }
  };
  for (int x = 0; x < w; ++x) push(x, 0), push(x, h - 1);
  for (int y = 0; y < h; ++y) push(0, y), push(w - 1, y);
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    const int x = i % w, y = i / w;
    if (x > 0) push(x - 1, y);
    if (x < w - 1) push(x + 1, y);
    if (y > 0) push(x, y - 1);
    if (y < h - 1) push(x, y + 1);
  }
  // Set pixels were never marked outside, so they stay 1; enclosed unset pixels become 1 as well.
  for (size_t i = 0; i < m.size(); ++i) m[i] = !outside[i];
}

// Averages over 2r + 1 pixels across, then down, and does both twice, which gives a softer falloff
// than one flat box. With r = 2 a pixel spreads up to 4 pixels each way.
void BoxBlur(std::vector<double>& a, int w, int h, int r) {
  // Each direction reads one buffer and writes the other; working in place would average values
  // that are already blurred.
  std::vector<double> t(a.size());
  for (int pass = 0; pass < 2; ++pass) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double s = 0;
        // Past the edge the border pixel is repeated, so the divisor stays 2r + 1 and edges do not
        // fade.
        for (int k = -r; k <= r; ++k) s += a[size_t(y) * w + std::clamp(x + k, 0, w - 1)];
        t[size_t(y) * w + x] = s / (2 * r + 1);
      }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double s = 0;
        for (int k = -r; k <= r; ++k) s += t[size_t(std::clamp(y + k, 0, h - 1)) * w + x];
        a[size_t(y) * w + x] = s / (2 * r + 1);
      }
  }
}

// Rows are packed with no padding, so pixel (x, y) is argb[y * w + x]. It is a plain copy, which
// lets Cut run without the drawing surface.
struct Layer {
  int w = 0, h = 0;
  std::vector<uint32_t> argb;  // premultiplied
};

// The emoji drawn at sticker size with room for the cut.
Layer DrawArt(uint32_t cp) {
  const Surface& g = EmojiGlyph(cp);
  const double scale = double(kArtSize) / std::max(g.w(), g.h());
  // 9 + 4 + 2 = 15 pixels on each side. Cut grows the art by 13, so a free rim remains for
  // FillHoles to start from. A glyph of 168 x 126 scales by 0.5 to 84 x 63 and gets a 114 x 93
  // canvas.
  const int pad = kClose + kEdge + 2;
  const int w = int(std::ceil(g.w() * scale)) + 2 * pad, h = int(std::ceil(g.h() * scale)) + 2 * pad;
  Surface s(w, h);
  DrawEmoji(s.cr(), cp, w / 2.0, h / 2.0, kArtSize);
  // Cairo may still hold pending drawing; it has to be flushed before the pixels are read
  // directly.
  cairo_surface_flush(s.get());
  Layer l;
  l.w = w;
  l.h = h;
  l.argb.resize(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) l.argb[size_t(y) * w + x] = s.argb(x, y);
  return l;
}

// Die-cut sticker from the art: cut mask, white edge with a soft inner shadow, art on top.
StickerArt Cut(const Layer& art) {
  const int w = art.w, h = art.h;
  std::vector<uint8_t> ink(size_t(w) * h);
  // Alpha of 25 and up counts as ink. Fainter fringe pixels do not push the outline outwards, but
  // they are still blended into the picture below.
  for (size_t i = 0; i < ink.size(); ++i) ink[i] = (art.argb[i] >> 24) > 24;
  // Closing: grow by kClose + kEdge, shrink back by kClose, so concave gaps fill and the edge is round.
  std::vector<double> dIn = SquaredDistance(ink, w, h);
  std::vector<uint8_t> grown(ink.size()), cut(ink.size());
  const double grow = kClose + kEdge;
  // Distances are squared, so the limit is 13 * 13 = 169.
  for (size_t i = 0; i < ink.size(); ++i) grown[i] = dIn[i] <= grow * grow;
  std::vector<uint8_t> notGrown(ink.size());
  for (size_t i = 0; i < ink.size(); ++i) notGrown[i] = !grown[i];
  std::vector<double> dOut = SquaredDistance(notGrown, w, h);
  // Keeps pixels more than 9 from the nearest ungrown one. On a straight side with the last ink at
  // x = 0, growth reaches 13, the first ungrown pixel is 14, and the cut ends at x = 4: the
  // 4-pixel edge. Changing <= above or > here shifts that width.
  for (size_t i = 0; i < ink.size(); ++i) cut[i] = dOut[i] > double(kClose) * kClose;
  // Openings too wide for the closing, such as the middle of a large ring, become paper too.
  FillHoles(cut, w, h);

  // Soft shadow of the art, down and to the right, inside the cut only.
  std::vector<double> shadow(ink.size(), 0.0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The shadow at (x, y) comes from the art 2 pixels left and 3 up. The first columns and rows
      // have no source and stay 0.
      const int sx = x - 2, sy = y - 3;
      if (sx >= 0 && sy >= 0) shadow[size_t(y) * w + x] = (art.argb[size_t(sy) * w + sx] >> 24) / 255.0;
    }
  BoxBlur(shadow, w, h, 2);

  // The bounds start inverted, so the first cut pixel sets all four.
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (cut[size_t(y) * w + x])
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);

  StickerArt out;
  // The picture is cropped to the cut's bounding box. It starts filled with the key colour, which
  // is what remains wherever the cut does not reach.
  out.pic = Rgb(x1 - x0 + 1, y1 - y0 + 1, kMagenta);
  out.mask.assign(size_t(out.pic.w) * out.pic.h, 0);
  out.ink.assign(out.mask.size(), 0);
  // Points off the canvas count as outside the cut, so the rim probes below may step past the
  // edge.
  auto inCut = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && cut[size_t(y) * w + x]; };
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      if (!inCut(x, y)) continue;
      // The paper edge darkens a little towards the lower right rim.
      double rim = 0;
      // Looks 1 to 3 pixels to the lower right and straight down. On a flat bottom edge the last
      // row scores 4.5, capped to 3, giving 255 * 0.88 = 224.4; two rows further in only k = 3
      // misses, scoring 1.5 and giving 239.7.
      for (int k = 1; k <= 3; ++k) rim += (!inCut(x + k, y + k) ? 1.0 : 0.0) + (!inCut(x, y + k) ? 0.5 : 0.0);
      double base = 255.0 * (1.0 - 0.04 * std::min(rim, 3.0));
      // Full shadow takes 22 percent off the paper.
      const double sh = 0.22 * shadow[size_t(y) * w + x];
      double c[3];
      for (double& v : c) v = base * (1.0 - sh);
      const uint32_t p = art.argb[size_t(y) * w + x];
      const double a = (p >> 24) / 255.0;
      const double src[3] = {double((p >> 16) & 255), double((p >> 8) & 255), double(p & 255)};
      // The source is premultiplied, so it is added without another multiply by alpha.
      // Half-transparent red (alpha 128, red 128) over pure white gives about 255, 127, 127.
      for (int i = 0; i < 3; ++i) c[i] = src[i] + (1.0 - a) * c[i];
      uint32_t rgb = 0;
      // Red goes in first and ends up in the top byte, giving 0xRRGGBB. The clamp limits are longs
      // to match what lround returns.
      for (int i = 0; i < 3; ++i) rgb = (rgb << 8) | uint32_t(std::clamp(std::lround(c[i]), 0L, 255L));
      if (rgb == kMagenta) rgb = 0xFE00FE;  // never the key colour inside
      out.pic.at(x - x0, y - y0) = rgb;
      out.mask[size_t(y - y0) * out.pic.w + (x - x0)] = 1;
      out.ink[size_t(y - y0) * out.pic.w + (x - x0)] = ink[size_t(y) * w + x];
    }
  return out;
}

}  // namespace

// The column pass leaves the squared vertical distance, and the row pass adds the horizontal part.
// With only (0, 0) set, pixel (3, 4) finds 16 in column 0 and ends at 9 + 16 = 25. If nothing is
// set, every value stays 1e12.
std::vector<double> SquaredDistance(const std::vector<uint8_t>& set, int w, int h) {
  std::vector<double> f(set.size());
  for (size_t i = 0; i < set.size(); ++i) f[i] = set[i] ? 0 : 1e12;
  for (int x = 0; x < w; ++x) Edt1(f, h, w, x);
  for (int y = 0; y < h; ++y) Edt1(f, w, 1, y * w);
  return f;
}

// Same order as the groups of 28 in kStickers: sticker 60 is on sheet 60 / 28 = 2, "sky and
// garden".
const char* const kSheetThemes[8] = {"pets and animals", "farm and country", "sky and garden",   "sea and beach",
                                     "food and treats",  "things that go",   "bugs and flowers", "toys and play"};
// Parallel to kSheetThemes. An icon need not be a sticker itself: the first one does not occur in
// kStickers.
const uint32_t kSheetIcons[8] = {0x1F436, 0x1F404, 0x1F308, 0x1F420, 0x1F353, 0x1F697, 0x1F41E, 0x1F9F8};

namespace {

struct Row {
  int page, x, y;
};
// The row number is the sticker index, so the order of the included rows matters. Too many rows
// will not compile; absent ones would be zero, with page 0.
constexpr Row kAllPlaces[224] = {
#include "play/StickerPositions.inc"
};

// Picks the stickers placed on pages 11 and 12, in index order.
constexpr std::array<Place, 13> BookPlaces() {
  std::array<Place, 13> places{};
  size_t n = 0;
  for (int i = 0; i < 224; ++i)
    if (kAllPlaces[i].page == 11 || kAllPlaces[i].page == 12) {
      // Reaching a throw during constant evaluation is a compile error, so a wrong number of
      // places stops the build. This check comes before the write, keeping n inside the array.
      if (n == places.size()) throw "more places than the book has";
      places[n++] = Place{i, kAllPlaces[i].page, kAllPlaces[i].x, kAllPlaces[i].y};
    }
  if (n != places.size()) throw "fewer places than the book has";
  return places;
}

}  // namespace

// Being constexpr forces BookPlaces to run at compile time, which is what makes its count checks
// work as build errors.
constexpr std::array<Place, 13> kBookPlaces = BookPlaces();
const std::array<Place, 13> kPlaces = kBookPlaces;

// The index is not checked and must be 0 to 223. The reference points into the static table and
// stays valid.
const StickerInfo& Sticker(int index) { return kStickers[index]; }

std::vector<StickerArt> MakeStickers() {
  // Glyphs and art drawing share the font: one thread. The cut is plain pixel work: a small pool.
  std::vector<Layer> layers(224);
  for (int i = 0; i < 224; ++i) layers[i] = DrawArt(kStickers[i].codepoint);
  // Sized up front so each worker writes only its own elements and no lock is needed; it must not
  // be resized while they run.
  std::vector<StickerArt> out(224);
  // hardware_concurrency may return 0 when unknown, hence the lower limit of 1.
  const unsigned workers = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < workers; ++t) {
    // t is captured by value because the loop changes it. The rest is by reference and outlives
    // the threads, which are joined before the return.
    pool.emplace_back([&, t]() {
      // Workers take interleaved stickers: with four of them, worker 1 cuts 1, 5, 9 and so on to
      // 221, 56 in all.
      for (unsigned i = t; i < 224; i += workers) out[i] = Cut(layers[i]);
    });
  }
  for (auto& th : pool) th.join();
  return out;
}

}  // namespace art
