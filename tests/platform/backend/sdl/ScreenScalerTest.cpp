// The window-surface scaler writes exactly the pixels of the plain rule (each output pixel mixed from
// its four source pixels, across then down, rounded; a pixel taken whole keeps its fourth byte), for
// whole screens and changed areas, at whole and broken scales, up and down, clipped by the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "backend/sdl/ScreenScaler.h"

namespace {

using tsy::backend::sdl::ScreenScaler;

struct Tap {
  int first, second;
  uint32_t weight;
};

std::vector<Tap> PlainTaps(int src, int dst, bool nearest) {
  std::vector<Tap> taps;
  for (int d = 0; d < dst; ++d) {
    if (nearest) {
      int s = std::min(src - 1, static_cast<int>(static_cast<int64_t>(d) * src / dst));
      taps.push_back({s, s, 0});
      continue;
    }
    double at = (d + 0.5) * src / dst - 0.5, base = std::floor(at);
    uint32_t weight = static_cast<uint32_t>(std::lround((at - base) * 256.0));
    int first = static_cast<int>(base);
    if (weight == 256) {
      ++first;
      weight = 0;
    }
    taps.push_back({std::clamp(first, 0, src - 1), std::clamp(first + 1, 0, src - 1), weight});
  }
  return taps;
}

uint32_t PlainMix(uint32_t a, uint32_t b, uint32_t w) {
  if (w == 0) return a;
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    out |= ((ca * (256 - w) + cb * w + 128) >> 8) << shift;
  }
  return out;
}

struct Case {
  const char* name;
  int srcW, srcH, outW, outH, x, y, w, h;
  bool nearest;
};

const Case kCases[] = {
    {"display 1280x1024", 1024, 768, 1280, 1024, 0, 32, 1280, 960, false},
    {"whole scale 2", 1024, 768, 2048, 1536, 0, 0, 2048, 1536, true},
    {"window 800x600", 1024, 768, 800, 600, 0, 0, 800, 600, false},
    {"odd sizes", 101, 67, 173, 150, 3, 5, 163, 109, false},
    {"box alone, clipped", 1024, 768, 300, 200, -350, -280, 1280, 960, false},
    {"nearest, clipped", 64, 48, 90, 70, -20, -10, 128, 96, true},
};

TEST(ScreenScaler, WritesThePlainRulesPixelsAndOnlyThose) {
  std::mt19937 random(5);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> src(static_cast<size_t>(c.srcW) * c.srcH);
    for (uint32_t& p : src) p = random();  // the fourth byte too: only pixels taken whole keep it
    ScreenScaler scaler;
    scaler.Configure(c.srcW, c.srcH, c.x, c.y, c.w, c.h, c.nearest, c.outW, c.outH);
    const std::vector<Tap> columns = PlainTaps(c.srcW, c.w, c.nearest), rows = PlainTaps(c.srcH, c.h, c.nearest);
    // The whole screen, a changed area inside, one pixel at an edge, and one at the far corner.
    const int areas[][4] = {{0, 0, c.srcW, c.srcH},
                            {c.srcW / 3, c.srcH / 4, c.srcW / 3 + 17, c.srcH / 4 + 9},
                            {0, c.srcH / 2, 1, c.srcH / 2 + 1},
                            {c.srcW - 1, c.srcH - 1, c.srcW, c.srcH}};
    for (const auto& a : areas) {
      SCOPED_TRACE(testing::Message() << "area " << a[0] << "," << a[1] << " to " << a[2] << "," << a[3]);
      const uint32_t untouched = 0xDEADBEEF;
      std::vector<uint32_t> dst(static_cast<size_t>(c.outW) * c.outH, untouched);
      int dx = 0, dy = 0, dw = 0, dh = 0;
      bool shown = scaler.Scale(src.data(), c.srcW, a[0], a[1], a[2], a[3], dst.data(), c.outW, &dx, &dy, &dw, &dh);
      // Every output pixel whose taps reach the area, inside the window, and no other.
      int mismatches = 0, written = 0;
      for (int oy = 0; oy < c.outH; ++oy) {
        for (int ox = 0; ox < c.outW; ++ox) {
          const int sx = ox - c.x, sy = oy - c.y;
          bool reached = sx >= 0 && sx < c.w && sy >= 0 && sy < c.h;
          uint32_t want = untouched;
          if (reached) {
            const Tap& col = columns[static_cast<size_t>(sx)];
            const Tap& row = rows[static_cast<size_t>(sy)];
            reached = col.second >= a[0] && col.first < a[2] && row.second >= a[1] && row.first < a[3];
            if (reached) {
              const uint32_t* upper = &src[static_cast<size_t>(row.first) * c.srcW];
              const uint32_t* lower = &src[static_cast<size_t>(row.second) * c.srcW];
              const uint32_t top = PlainMix(upper[col.first], upper[col.second], col.weight);
              const uint32_t bottom = row.weight ? PlainMix(lower[col.first], lower[col.second], col.weight) : top;
              want = PlainMix(top, bottom, row.weight);
            }
          }
          if (reached) {
            ++written;
            EXPECT_TRUE(ox >= dx && ox < dx + dw && oy >= dy && oy < dy + dh) << ox << "," << oy << " outside";
          }
          const uint32_t got = dst[static_cast<size_t>(oy) * c.outW + ox];
          if (got != want && ++mismatches <= 3) {
            ADD_FAILURE() << "pixel " << ox << "," << oy << ": " << std::hex << got << " instead of " << want;
          }
        }
      }
      EXPECT_EQ(mismatches, 0);
      EXPECT_EQ(shown, written > 0);
      if (shown) {
        EXPECT_EQ(static_cast<int64_t>(dw) * dh, written);
      }
    }
  }
}

}  // namespace
