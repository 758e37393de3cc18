#include "graphics/BlitList.h"

#include <algorithm>
#include <cstring>

#include "graphics/RowCopy.h"

void CBlitList::Reset(CDIB* dest, const RECT& area) {
  m_pDest = dest;
  m_Layers.clear();
  RECT bounds{0, 0, 0, 0};
  if (dest) bounds = RECT{0, 0, dest->m_nWidth, dest->m_nHeight};
  if (!IntersectRect(&m_Area, &area, &bounds)) SetRectEmpty(&m_Area);
}

bool CBlitList::Compose(const CDIB* background) {
  CDIB* dest = m_pDest;
  const RECT& a = m_Area;
  if (!dest || !background || background == dest || !dest->m_pBits || !background->m_pBits) return false;
  if (a.right > background->m_nWidth || a.bottom > background->m_nHeight) return false;
  for (const Layer& l : m_Layers)
    if (!l.solid && !(l.picture->m_bRunsValid && l.picture->m_nRunsKey == l.key)) return false;
  if (a.left >= a.right || a.top >= a.bottom) return true;
  dest->m_bRunsValid = false;
  // Rows where the set of copies changes, and between them bands of rows with the same copies.
  m_Edges.clear();
  m_Edges.push_back(a.top);
  m_Edges.push_back(a.bottom);
  for (const Layer& l : m_Layers) {
    m_Edges.push_back(l.dy);
    m_Edges.push_back(l.dy + l.h);
  }
  std::sort(m_Edges.begin(), m_Edges.end());
  m_Edges.erase(std::unique(m_Edges.begin(), m_Edges.end()), m_Edges.end());
  // From the bottom band up: rising addresses.
  for (size_t e = m_Edges.size() - 1; e > 0; --e) ComposeBand(background, m_Edges[e - 1], m_Edges[e]);
  return true;
}

namespace {
// The background from column x to the end of the row, and padding bytes past it.
inline void FinishRow(BYTE* out, const BYTE* back, int x, int right, size_t padding) {
  if (x < right) RowCopy(out + size_t(x) * 3, back + size_t(x) * 3, size_t(right - x) * 3);
  if (padding) std::memcpy(out + size_t(right) * 3, back + size_t(right) * 3, padding);
}
}  // namespace

// One picture's runs of a row, left to right, and with them the background between them from column x, up to
// where the background is painted; returns how far the background is painted then.
inline int CBlitList::PaintRuns(const Part& p, int x, const BYTE* back, BYTE* out) {
  if (p.solid) {
    if (p.lo > x) RowCopy(out + size_t(x) * 3, back + size_t(x) * 3, size_t(p.lo - x) * 3);
    if (p.mirrored)
      CopyMirrored(out, p.row + size_t(p.shift - 1 - p.lo) * 3, p.lo, p.hi);
    else
      RowCopy(out + size_t(p.lo) * 3, p.row + size_t(p.lo - p.shift) * 3, size_t(p.hi - p.lo) * 3);
    return p.hi;
  }
  const PixelRun* first = p.runs + p.rowRuns[0];
  const PixelRun* last = p.runs + p.rowRuns[1];
  if (!p.mirrored) {
    for (const PixelRun* r = first; r < last; ++r) {
      const int from = std::max(r->start + p.shift, p.lo), to = std::min(r->end + p.shift, p.hi);
      if (from >= to) continue;
      if (from > x) RowCopy(out + size_t(x) * 3, back + size_t(x) * 3, size_t(from - x) * 3);
      RowCopy(out + size_t(from) * 3, p.row + size_t(from - p.shift) * 3, size_t(to - from) * 3);
      x = to;
    }
    return x;
  }
  // A mirror image's runs lie right to left.
  for (const PixelRun* r = last; r > first;) {
    --r;
    const int from = std::max(p.shift - r->end, p.lo), to = std::min(p.shift - r->start, p.hi);
    if (from >= to) continue;
    if (from > x) RowCopy(out + size_t(x) * 3, back + size_t(x) * 3, size_t(from - x) * 3);
    CopyMirrored(out, p.row + size_t(p.shift - 1 - from) * 3, from, to);
    x = to;
  }
  return x;
}

// A cluster of several parts on a row whose background is painted up to column x: every run of each, the
// background where none lies, then the parts bottom first; returns how far the background is painted then.
inline int CBlitList::PaintCluster(const Cluster& c, int x, const BYTE* back, BYTE* out) {
  PixelRun* runs = m_Runs.data();
  size_t n = 0;
  for (size_t k = 0; k < c.count; ++k) {
    const Part& p = m_Parts[m_Order[c.first + k]];
    m_PartRuns[k] = n;
    if (p.solid) {
      runs[n++] = PixelRun{p.lo, p.hi};
      continue;
    }
    for (const PixelRun *r = p.runs + p.rowRuns[0], *last = p.runs + p.rowRuns[1]; r < last; ++r) {
      const int from = std::max(p.mirrored ? p.shift - r->end : r->start + p.shift, p.lo);
      const int to = std::min(p.mirrored ? p.shift - r->start : r->end + p.shift, p.hi);
      if (from < to) runs[n++] = PixelRun{from, to};
    }
  }
  m_PartRuns[c.count] = n;
  PixelRun* sorted = m_Sorted.data();
  std::copy(runs, runs + n, sorted);
  std::sort(sorted, sorted + n, [](const PixelRun& p, const PixelRun& q) { return p.start < q.start; });
  for (size_t k = 0; k < n; ++k) {
    if (sorted[k].start > x) RowCopy(out + size_t(x) * 3, back + size_t(x) * 3, size_t(sorted[k].start - x) * 3);
    x = std::max(x, sorted[k].end);
  }
  for (size_t k = 0; k < c.count; ++k) {
    const Part& p = m_Parts[m_Order[c.first + k]];
    for (size_t i = m_PartRuns[k]; i < m_PartRuns[k + 1]; ++i) {
      const PixelRun& r = runs[i];
      if (p.mirrored)
        CopyMirrored(out, p.row + size_t(p.shift - 1 - r.start) * 3, r.start, r.end);
      else
        RowCopy(out + size_t(r.start) * 3, p.row + size_t(r.start - p.shift) * 3, size_t(r.end - r.start) * 3);
    }
  }
  return x;
}

inline void CBlitList::PaintBand(const CDIB* background, int y0, int y1) {
  CDIB* dest = m_pDest;
  const int left = m_Area.left, right = m_Area.right;
  const int backStride = CDIB::Stride(background->m_nWidth), outStride = CDIB::Stride(dest->m_nWidth);
  const BYTE* back = background->Address(0, y1 - 1);
  BYTE* out = dest->m_pBits + size_t(dest->m_nHeight - y1) * outStride;
  // Whole rows of equal layout are copied with the padding at their ends, but for the area's first row, as
  // one copy of all of them does.
  const bool whole = left == 0 && right == background->m_nWidth && right == dest->m_nWidth;
  const size_t padding = whole ? size_t(outStride) - size_t(right) * 3 : 0;
  if (whole && m_Parts.empty()) {
    std::memcpy(out, back, size_t(y1 - 1 - y0) * outStride + (y0 == m_Area.top ? size_t(right) * 3 : outStride));
    return;
  }
  const int top = m_Area.top;
  const Cluster* const clusters = m_Clusters.data();
  const size_t count = m_Clusters.size();
  if (count == 1 && clusters[0].only && !clusters[0].only->solid && !clusters[0].only->mirrored) {
    // One picture with runs, as a sticker being dragged: each row its runs and the background between them.
    const Part& p = *clusters[0].only;
    const BYTE* row = p.row;
    const uint32_t* rowRuns = p.rowRuns;
    const PixelRun* const runs = p.runs;
    const int stride = p.stride, shift = p.shift, lo = p.lo, hi = p.hi;
    for (int y = y1 - 1; y >= y0; --y, back += backStride, out += outStride, row += stride, --rowRuns) {
      int x = left;
      for (const PixelRun *r = runs + rowRuns[0], *last = runs + rowRuns[1]; r < last; ++r) {
        const int from = std::max(r->start + shift, lo), to = std::min(r->end + shift, hi);
        if (from >= to) continue;
        if (from > x) RowCopy(out + size_t(x) * 3, back + size_t(x) * 3, size_t(from - x) * 3);
        RowCopy(out + size_t(from) * 3, row + size_t(from - shift) * 3, size_t(to - from) * 3);
        x = to;
      }
      FinishRow(out, back, x, right, y != top ? padding : 0);
    }
    return;
  }
  bool side = true;  // pictures with runs side by side, as the stickers of a page
  for (size_t i = 0; i < count && side; ++i)
    side = clusters[i].only && !clusters[i].only->solid && !clusters[i].only->mirrored;
  if (side) {
    m_Side.clear();
    for (size_t i = 0; i < count; ++i) m_Side.push_back(*clusters[i].only);
    Part* const parts = m_Side.data();
    for (int y = y1 - 1; y >= y0; --y, back += backStride, out += outStride) {
      int x = left;
      for (size_t i = 0; i < count; ++i) {
        Part& p = parts[i];
        const int shift = p.shift, lo = p.lo, hi = p.hi;
        for (const PixelRun *r = p.runs + p.rowRuns[0], *last = p.runs + p.rowRuns[1]; r < last; ++r) {
          const int from = std::max(r->start + shift, lo), to = std::min(r->end + shift, hi);
          if (from >= to) continue;
          if (from > x) RowCopy(out + size_t(x) * 3, back + size_t(x) * 3, size_t(from - x) * 3);
          RowCopy(out + size_t(from) * 3, p.row + size_t(from - shift) * 3, size_t(to - from) * 3);
          x = to;
        }
        p.row += p.stride;
        --p.rowRuns;
      }
      FinishRow(out, back, x, right, y != top ? padding : 0);
    }
    return;
  }
  for (int y = y1 - 1; y >= y0; --y, back += backStride, out += outStride) {
    int x = left;
    for (size_t i = 0; i < count; ++i)
      x = clusters[i].only ? PaintRuns(*clusters[i].only, x, back, out) : PaintCluster(clusters[i], x, back, out);
    FinishRow(out, back, x, right, y != top ? padding : 0);
    for (Part& p : m_Parts) {
      p.row += p.stride;
      if (p.rowRuns) --p.rowRuns;
    }
  }
}

void CBlitList::ComposeBand(const CDIB* background, int y0, int y1) {
  m_Parts.clear();
  size_t most = 0;  // runs a row of the band can have
  for (const Layer& l : m_Layers) {
    if (l.dy > y0 || y0 >= l.dy + l.h) continue;
    const CDIB* p = l.picture;
    const int py = l.sy + (y1 - 1 - l.dy);  // the band's bottom row
    Part part{p->Address(0, py), nullptr, nullptr, CDIB::Stride(p->m_nWidth), 0, l.dx, l.dx + l.w, l.solid, l.mirrored};
    if (!l.solid) {
      part.rowRuns = p->m_RowRuns.data() + py;
      part.runs = p->m_Runs.data();
    }
    part.shift = l.mirrored ? l.dx + p->m_nWidth - l.sx : l.dx - l.sx;
    m_Parts.push_back(part);
    most += l.solid ? 1 : size_t(l.w) / 2 + 1;
  }
  // Parts left to right, grouped where their columns overlap; bottom first within a group.
  m_Order.resize(m_Parts.size());
  for (size_t i = 0; i < m_Order.size(); ++i) m_Order[i] = i;
  std::sort(m_Order.begin(), m_Order.end(), [&](size_t i, size_t j) { return m_Parts[i].lo < m_Parts[j].lo; });
  m_Clusters.clear();
  for (size_t i = 0; i < m_Order.size(); ++i) {
    const Part& part = m_Parts[m_Order[i]];
    if (!m_Clusters.empty() && part.lo < m_Clusters.back().hi) {
      m_Clusters.back().hi = std::max(m_Clusters.back().hi, part.hi);
      ++m_Clusters.back().count;
    } else {
      m_Clusters.push_back(Cluster{part.hi, i, 1, nullptr});
    }
  }
  for (Cluster& c : m_Clusters) {
    if (c.count > 1)
      std::sort(m_Order.begin() + c.first, m_Order.begin() + c.first + c.count);
    else
      c.only = &m_Parts[m_Order[c.first]];
  }
  if (m_Runs.size() < most) m_Runs.resize(most);
  if (m_Sorted.size() < most) m_Sorted.resize(most);
  if (m_PartRuns.size() < m_Parts.size() + 1) m_PartRuns.resize(m_Parts.size() + 1);
  PaintBand(background, y0, y1);
}
