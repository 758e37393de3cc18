#include "ScreenScaler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
  m_columnWeights.assign(m_columns.size() * 8, 0);
  m_columnKeep.assign(m_columns.size(), 0);
  m_mixesColumns = false;
  for (size_t column = 0; column < m_columns.size(); ++column) {
    const uint32_t weight = m_columns[column].weight;
    for (size_t byte = 0; byte < 4; ++byte) {
      m_columnWeights[column * 8 + byte * 2] = static_cast<uint16_t>(256 - weight);
      m_columnWeights[column * 8 + byte * 2 + 1] = static_cast<uint16_t>(weight);
    }
    // Mix keeps a pixel it does not mix whole, fourth byte too.
    m_columnKeep[column] = weight == 0 ? 0xFFFFFFFFu : 0x00FFFFFFu;
    if (weight) m_mixesColumns = true;
  }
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

// out[i] = Mix(a[i], b[i], w) for one weight 1..255: each channel (a * (256 - w) + b * w + 128) >> 8,
// the fourth byte 0, as Mix gives.
void MixRows(const uint32_t* a, const uint32_t* b, uint32_t w, int n, uint32_t* out) {
  int i = 0;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  const __m128i wb = _mm_set1_epi16(static_cast<short>(w));
  const __m128i wa = _mm_set1_epi16(static_cast<short>(256 - w));
  const __m128i half = _mm_set1_epi16(128);
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  for (; i + 4 <= n; i += 4) {
    const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(pa, zero), wa),
                               _mm_mullo_epi16(_mm_unpacklo_epi8(pb, zero), wb));
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(pa, zero), wa),
                               _mm_mullo_epi16(_mm_unpackhi_epi8(pb, zero), wb));
    lo = _mm_srli_epi16(_mm_add_epi16(lo, half), 8);
    hi = _mm_srli_epi16(_mm_add_epi16(hi, half), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_and_si128(_mm_packus_epi16(lo, hi), colour));
  }
#endif
  for (; i < n; ++i) out[i] = Mix(a[i], b[i], w);
}

}  // namespace

const uint32_t* ScreenScaler::Across(const uint32_t* src, int srcPitch, int row, int x0, int x1, int slot) const {
  std::vector<uint32_t>& buffer = m_across[slot];
  if (m_acrossRow[slot] != row) {
    const uint32_t* in = src + static_cast<std::ptrdiff_t>(row) * srcPitch;
    const Tap* columns = m_columns.data();
    uint32_t* out = buffer.data();
    int x = x0;
    if (!m_mixesColumns)
      for (; x < x1; ++x) out[x - x0] = in[columns[x].first];
#ifdef __SSE2__
    // Two columns at a time: each byte of a pixel times its column's weights, as Mix does.
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi32(128);
    for (; x + 2 <= x1; x += 2) {
      const Tap& c0 = columns[x];
      const Tap& c1 = columns[x + 1];
      // Each 32-bit lane: a byte of the first pixel and the same byte of the second, side by side.
      const __m128i first =
          _mm_unpacklo_epi8(_mm_set_epi32(0, 0, static_cast<int>(in[c1.first]), static_cast<int>(in[c0.first])), zero);
      const __m128i second = _mm_unpacklo_epi8(
          _mm_set_epi32(0, 0, static_cast<int>(in[c1.second]), static_cast<int>(in[c0.second])), zero);
      const __m128i* weights = reinterpret_cast<const __m128i*>(m_columnWeights.data() + static_cast<size_t>(x) * 8);
      const __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi16(first, second), _mm_loadu_si128(weights));
      const __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi16(first, second), _mm_loadu_si128(weights + 1));
      __m128i sum =
          _mm_packs_epi32(_mm_srli_epi32(_mm_add_epi32(lo, half), 8), _mm_srli_epi32(_mm_add_epi32(hi, half), 8));
      sum = _mm_packus_epi16(sum, zero);
      const __m128i keep = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(m_columnKeep.data() + x));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + (x - x0)), _mm_and_si128(sum, keep));
    }
#endif
    for (; x < x1; ++x) {
      const Tap& c = columns[x];
      out[x - x0] = Mix(in[c.first], in[c.second], c.weight);
    }
    m_acrossRow[slot] = row;
  }
  return buffer.data();
}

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
  // Each output pixel is Mix(Mix(upper pair), Mix(lower pair), row weight): the source rows are mixed
  // across once each, then the two that an output row lies between are mixed down.
  const int n = x1 - x0;
  for (std::vector<uint32_t>& buffer : m_across) buffer.resize(static_cast<size_t>(n));
  m_acrossRow[0] = m_acrossRow[1] = -1;
  for (int y = y0; y < y1; ++y) {
    const Tap& r = m_rows[static_cast<size_t>(y)];
    // The lower row of the last output row is often this one's upper row.
    if (m_acrossRow[1] == r.first) {
      std::swap(m_across[0], m_across[1]);
      std::swap(m_acrossRow[0], m_acrossRow[1]);
    }
    const uint32_t* upper = Across(src, srcPitch, r.first, x0, x1, 0);
    uint32_t* out = dst + static_cast<std::ptrdiff_t>(m_y + y) * dstPitch + m_x + x0;
    if (r.weight == 0) {
      std::memcpy(out, upper, static_cast<size_t>(n) * sizeof *out);
    } else {
      MixRows(upper, Across(src, srcPitch, r.second, x0, x1, 1), r.weight, n, out);
    }
  }
  *dx = m_x + x0;
  *dy = m_y + y0;
  *dw = x1 - x0;
  *dh = y1 - y0;
  return true;
}

}  // namespace tsy::backend::sdl
