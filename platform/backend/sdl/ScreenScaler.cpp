#include "ScreenScaler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tsy::backend::sdl {

std::vector<ScreenScaler::Tap> ScreenScaler::Taps(int src, int dst, bool nearest) {
  std::vector<Tap> taps(static_cast<size_t>(std::max(dst, 0)));
  for (int d = 0; d < dst; ++d) {
    Tap& t = taps[static_cast<size_t>(d)];
    if (nearest) {
      t.first = t.second = std::min(src - 1, static_cast<int>(static_cast<int64_t>(d) * src / dst));
      t.weight = 0;
      continue;
    }
    const double at = (d + 0.5) * src / dst - 0.5;
    const double base = std::floor(at);
    t.weight = static_cast<uint32_t>(std::lround((at - base) * 256.0));
    int first = static_cast<int>(base);
    if (t.weight == 256) {
      ++first;
      t.weight = 0;
    }
    t.first = std::clamp(first, 0, src - 1);
    t.second = std::clamp(first + 1, 0, src - 1);
  }
  return taps;
}

void ScreenScaler::Configure(int srcW, int srcH, int x, int y, int w, int h, bool nearest, int outW, int outH) {
  m_x = x;
  m_y = y;
  m_outW = outW;
  m_outH = outH;
  m_columns = Taps(srcW, w, nearest);
  m_rows = Taps(srcH, h, nearest);
}

void ScreenScaler::Span(const std::vector<Tap>& taps, int lo, int hi, int* from, int* to) {
  // Taps rise with the destination index: the first that reaches lo, the last that starts below hi.
  auto begin = std::partition_point(taps.begin(), taps.end(), [&](const Tap& t) { return t.second < lo; });
  auto end = std::partition_point(begin, taps.end(), [&](const Tap& t) { return t.first < hi; });
  *from = static_cast<int>(begin - taps.begin());
  *to = static_cast<int>(end - taps.begin());
}

namespace {

inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t w) {
  if (w == 0) return a;
  const uint32_t v = 256 - w;
  // Rounded to the nearest level, as the graphics drivers' filters do.
  const uint32_t rb = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w + 0x800080u) >> 8) & 0xFF00FFu;
  const uint32_t g = (((a & 0x00FF00u) * v + (b & 0x00FF00u) * w + 0x008000u) >> 8) & 0x00FF00u;
  return rb | g;
}

}  // namespace

bool ScreenScaler::Scale(const uint32_t* src, int srcPitch, int left, int top, int right, int bottom, uint32_t* dst,
                         int dstPitch, int* dx, int* dy, int* dw, int* dh) const {
  int x0, x1, y0, y1;
  Span(m_columns, left, right, &x0, &x1);
  Span(m_rows, top, bottom, &y0, &y1);
  x0 = std::max(x0, -m_x);
  y0 = std::max(y0, -m_y);
  x1 = std::min(x1, m_outW - m_x);
  y1 = std::min(y1, m_outH - m_y);
  if (x0 >= x1 || y0 >= y1) return false;
  for (int y = y0; y < y1; ++y) {
    const Tap& r = m_rows[static_cast<size_t>(y)];
    const uint32_t* upper = src + static_cast<std::ptrdiff_t>(r.first) * srcPitch;
    const uint32_t* lower = src + static_cast<std::ptrdiff_t>(r.second) * srcPitch;
    uint32_t* out = dst + static_cast<std::ptrdiff_t>(m_y + y) * dstPitch + m_x;
    for (int x = x0; x < x1; ++x) {
      const Tap& c = m_columns[static_cast<size_t>(x)];
      const uint32_t top_ = Mix(upper[c.first], upper[c.second], c.weight);
      const uint32_t bottom_ = r.weight ? Mix(lower[c.first], lower[c.second], c.weight) : top_;
      out[x] = Mix(top_, bottom_, r.weight);
    }
  }
  *dx = m_x + x0;
  *dy = m_y + y0;
  *dw = x1 - x0;
  *dh = y1 - y0;
  return true;
}

}  // namespace tsy::backend::sdl
