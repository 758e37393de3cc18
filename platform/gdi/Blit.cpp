// Blits: BitBlt, StretchBlt, StretchDIBits, SetDIBitsToDevice, pattern and rectangle fills, pixels.
#include <algorithm>
#include <cstring>
#include <functional>

#include "GdiObjects.h"

namespace tsy::gdi {

namespace {

// Moves pixels and fills areas on memory bitmaps, window surfaces and printer jobs. The public
// calls take the recursive lock, look up their DCs and end in one of three workers: FillDevice for
// plain colours, FastCopy for unscaled copies, StretchCopy for everything else. For bitmaps and
// surfaces, the workers let ForEachPiece cut the target to what may be touched, then go row by row
// through 32-bit 0xRRGGBB pixels and mark the changed surface area dirty. A printer has no pixels
// to read back, so its work goes to the job as whole fills or images.
RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.left >= r.right || r.top >= r.bottom) r = RECT{0, 0, 0, 0};
  return r;
}
bool Empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

Bitmap* Selected(Dc& dc) { return FindBitmap(reinterpret_cast<void*>(dc.bitmap)); }

// Calls f(piece) for every part of r (device coordinates) that the DC may touch.
template <class F>
void ForEachPiece(Dc& dc, const RECT& r, F f) {
  // A memory DC is limited by its bitmap alone; the clip list is used for surfaces only. A printer
  // DC matches neither branch, so f is never called for it.
  if (dc.kind == DcKind::Memory) {
    Bitmap* bm = Selected(dc);
    if (!bm) return;
    RECT c = Intersect(r, RECT{0, 0, bm->width, bm->height});
    if (!Empty(c)) f(c);
  } else if (dc.kind == DcKind::Surface) {
    Surface& s = *dc.surface;
    // Device coordinates are surface coordinates minus the origin. With the origin at (100, 50) on
    // a 640 x 480 surface, the device area runs from (-100, -50) to (540, 430).
    RECT bounds{-dc.origin.x, -dc.origin.y, s.width - dc.origin.x, s.height - dc.origin.y};
    RECT rb = Intersect(r, bounds);
    if (Empty(rb)) return;
    // The clip rectangles are in surface coordinates and are shifted like the bounds. They must
    // not overlap: f runs once for each, and an inverting fill would undo itself where two of them
    // meet.
    for (const RECT& cl : dc.clip) {
      RECT dev{cl.left - dc.origin.x, cl.top - dc.origin.y, cl.right - dc.origin.x, cl.bottom - dc.origin.y};
      RECT c = Intersect(rb, dev);
      if (!Empty(c)) f(c);
    }
  }
}

void MarkDirtyDevice(Dc& dc, const RECT& r) {
  if (dc.kind == DcKind::Surface && !Empty(r))
    dc.surface->MarkDirty(
        RECT{r.left + dc.origin.x, r.top + dc.origin.y, r.right + dc.origin.x, r.bottom + dc.origin.y});
}

// Does no clipping: the row must lie inside a piece from ForEachPiece, which also guarantees that
// a memory DC has a bitmap. Anything but a memory DC is taken to be a surface, so printers must be
// handled before this.
void PutRow(Dc& dc, int x, int y, int n, const uint32_t* in) {
  if (dc.kind == DcKind::Memory) {
    WriteRow(*Selected(dc), x, y, n, in, RgbFromColorref(dc.state.bkColor));
  } else {
    std::memcpy(dc.surface->Row(y + dc.origin.y) + x + dc.origin.x, in, size_t(n) * 4);
  }
}

void GetRowFrom(Dc& dc, int x, int y, int n, uint32_t* out) {
  if (dc.kind == DcKind::Memory) {
    ReadRow(*Selected(dc), x, y, n, out);
  } else {
    std::memcpy(out, dc.surface->Row(y + dc.origin.y) + x + dc.origin.x, size_t(n) * 4);
  }
}

// Device rectangle a source DC can be read from.
bool SourceBounds(Dc& dc, RECT* out) {
  // A memory DC without a bitmap and a printer DC both give false and leave *out unset.
  if (dc.kind == DcKind::Memory) {
    Bitmap* bm = Selected(dc);
    if (!bm) return false;
    *out = RECT{0, 0, bm->width, bm->height};
    return true;
  }
  if (dc.kind == DcKind::Surface) {
    *out = RECT{-dc.origin.x, -dc.origin.y, dc.surface->width - dc.origin.x, dc.surface->height - dc.origin.y};
    return true;
  }
  return false;
}

bool NeedsDest(DWORD rop) { return rop == SRCAND || rop == SRCPAINT || rop == SRCINVERT || rop == DSTINVERT; }
bool NeedsSource(DWORD rop) {
  return rop == SRCCOPY || rop == NOTSRCCOPY || rop == SRCAND || rop == SRCPAINT || rop == SRCINVERT;
}
bool KnownRop(DWORD rop) {
  return NeedsSource(rop) || rop == PATCOPY || rop == BLACKNESS || rop == WHITENESS || rop == DSTINVERT;
}

// Works on 24-bit colours, so complements are masked to keep the top byte zero: NOTSRCCOPY turns
// 0x123456 into 0xEDCBA9. Callers pass 0 for an operand that the operation doesn't use.
uint32_t Combine(DWORD rop, uint32_t s, uint32_t d, uint32_t p) {
  switch (rop) {
    case SRCCOPY:
      return s;
    case NOTSRCCOPY:
      return ~s & 0xFFFFFF;
    case SRCAND:
      return s & d;
    case SRCPAINT:
      return s | d;
    case SRCINVERT:
      return s ^ d;
    case DSTINVERT:
      return ~d & 0xFFFFFF;
    case PATCOPY:
      return p;
    case BLACKNESS:
      return 0;
    case WHITENESS:
      return 0xFFFFFF;
  }
  return s;
}

bool BrushColour(Dc& dc, uintptr_t h, uint32_t* rgb, bool* none) {
  *none = false;
  // A brush handle can also be a system colour index plus one, as FillRect allows. Handle 6 means
  // system colour 5; the offset keeps index 0 apart from a null handle.
  if (h >= 1 && h <= 31) {
    *rgb = RgbFromColorref(SystemColour(static_cast<int>(h) - 1));
    return true;
  }
  Brush* b = FindBrush(reinterpret_cast<void*>(h));
  if (!b) return false;
  // A null brush is a success that paints nothing. *rgb isn't written then, so callers must test
  // none before they use the colour.
  if (b->null) {
    *none = true;
    return true;
  }
  *rgb = b->dcBrush ? RgbFromColorref(dc.state.dcBrushColor) : b->rgb;
  return true;
}

// Fills r (device coordinates) with one colour through the DC's clipping.
void FillDevice(Dc& dc, const RECT& r, uint32_t rgb, DWORD rop) {
  if (dc.kind == DcKind::Printer) {
    // Inverting needs the old pixels, which a print job can't give, so the request is dropped.
    if (rop == DSTINVERT) return;
    // Puts the edges in order, so a rectangle with swapped sides still prints.
    RECT n{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
    if (!Empty(n)) dc.job->Fill(n, ColorrefFromRgb(rgb));
    return;
  }
  std::vector<uint32_t> buf;
  ForEachPiece(dc, r, [&](const RECT& c) {
    int n = c.right - c.left;
    buf.resize(n);
    for (int y = c.top; y < c.bottom; ++y) {
      // Inverting reads each row back first; every other operation writes the colour the caller
      // has already chosen.
      if (rop == DSTINVERT) {
        GetRowFrom(dc, c.left, y, n, buf.data());
        for (auto& v : buf) v = ~v & 0xFFFFFF;
      } else {
        std::fill(buf.begin(), buf.end(), rgb);
      }
      PutRow(dc, c.left, y, n, buf.data());
    }
    MarkDirtyDevice(dc, c);
  });
}

// The general copy: dest rectangle (signed extents) from a source bitmap-like reader, nearest pixel.
struct Source {
  RECT bounds;                                         // readable area
  std::function<void(int, int, int, uint32_t*)> read;  // x, y, n, out
  bool mono = false;                                   // monochrome bitmap: black/white become text/background
};

// Copies with scaling and mirroring, choosing the nearest source pixel. Zero extents succeed
// without drawing; an unknown rop or missing brush fails. Source pixels outside src.bounds leave
// the destination as it was. A printer gets one assembled image, other targets are written row by
// row.
bool StretchCopy(Dc& dst, int dx, int dy, int dw, int dh, const Source& src, int sx, int sy, int sw, int sh,
                 DWORD rop) {
  if (!KnownRop(rop)) return false;
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return true;
  // Negative extents on one side mirror the picture; on both sides they cancel out. A width of -10
  // from a source width of 10 is mirrored, -10 from -10 is not.
  bool mirrorX = (dw < 0) != (sw < 0);
  bool mirrorY = (dh < 0) != (sh < 0);
  // Turns signed extents into a left or top edge and a positive size: dx 100 with dw -40 gives DL
  // 60 and DW 40. The 64-bit sums keep a position near the int limit from overflowing.
  int64_t DL = std::min<int64_t>(dx, int64_t(dx) + dw), DT = std::min<int64_t>(dy, int64_t(dy) + dh);
  int64_t DW = std::abs(int64_t(dw)), DH = std::abs(int64_t(dh));
  int64_t SL = std::min<int64_t>(sx, int64_t(sx) + sw), ST = std::min<int64_t>(sy, int64_t(sy) + sh);
  int64_t SW = std::abs(int64_t(sw)), SH = std::abs(int64_t(sh));
  auto clamp32 = [](int64_t v) {
    return static_cast<LONG>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)));
  };
  uint32_t textRgb = RgbFromColorref(dst.state.textColor), bkRgb = RgbFromColorref(dst.state.bkColor);
  // A monochrome source takes the destination's text and background colours, unless the target is
  // itself a monochrome bitmap that isn't a DIB; then black and white pass through unchanged.
  bool mapMono =
      src.mono && !(dst.kind == DcKind::Memory && Selected(dst) && Selected(dst)->bpp == 1 && !Selected(dst)->dib);
  // Maps a destination column to its source column. Shrinking 8 columns to 4 picks 0, 2, 4, 6, or
  // 6, 4, 2, 0 when mirrored; growing 2 to 4 picks 0, 0, 1, 1. Rows work the same way.
  auto srcCol = [&](int64_t i) { return SL + ((mirrorX ? DW - 1 - i : i) * SW) / DW; };
  auto srcRow = [&](int64_t j) { return ST + ((mirrorY ? DH - 1 - j : j) * SH) / DH; };
  uint32_t pat = 0;
  // PATCOPY gets here from StretchDIBits, as BitBlt and StretchBlt send operations without a
  // source to PatBlt.
  if (rop == PATCOPY) {
    bool none;
    if (!BrushColour(dst, dst.state.brush, &pat, &none)) return false;
    if (none) return true;
  }
  auto fix = [&](uint32_t v) { return mapMono ? (v == 0 ? textRgb : bkRgb) : v; };

  if (dst.kind == DcKind::Printer) {
    // Only the part of the source that exists is sent, with its share of the destination.
    int64_t cl = std::max<int64_t>(SL, src.bounds.left), cr = std::min<int64_t>(SL + SW, src.bounds.right);
    int64_t ct = std::max<int64_t>(ST, src.bounds.top), cb = std::min<int64_t>(ST + SH, src.bounds.bottom);
    // Without a source there is nothing to cut off, so the full area counts.
    if (!NeedsSource(rop)) cl = SL, cr = SL + SW, ct = ST, cb = ST + SH;
    if (cl >= cr || ct >= cb) return true;
    int w = static_cast<int>(cr - cl), h = static_cast<int>(cb - ct);
    // Limits the assembled image to 67,108,864 pixels, 256 MiB at four bytes each: 8192 x 8192
    // still passes, one more row fails.
    if (int64_t(w) * h > (int64_t(64) << 20)) return false;
    std::vector<uint32_t> img(size_t(w) * h), row(w);
    for (int y = 0; y < h; ++y) {
      // Mirroring is done in the image itself, because the job is given a rectangle with ordered
      // edges.
      uint32_t* out = img.data() + size_t(mirrorY ? h - 1 - y : y) * w;
      if (NeedsSource(rop)) {
        src.read(static_cast<int>(cl), static_cast<int>(ct + y), w, row.data());
      } else {
        std::fill(row.begin(), row.end(), 0);
      }
      // The paper can't be read, so it is taken as white: SRCAND gives the source, SRCPAINT white
      // and SRCINVERT the inverted source.
      for (int x = 0; x < w; ++x) out[mirrorX ? w - 1 - x : x] = Combine(rop, fix(row[x]), 0xFFFFFF, pat);
    }
    // Destination share of the clipped source, in source-space order.
    int64_t a0 = cl - SL, a1 = cr - SL, b0 = ct - ST, b1 = cb - ST;
    // Mirroring moves the clipped share to the other side. If columns 0 to 30 of 100 exist, the
    // share becomes 70 to 100, so the image lands on the right end of the destination.
    if (mirrorX) std::swap(a0, a1), a0 = SW - a0, a1 = SW - a1;
    if (mirrorY) std::swap(b0, b1), b0 = SH - b0, b1 = SH - b1;
    RECT dest{clamp32(DL + a0 * DW / SW), clamp32(DT + b0 * DH / SH), clamp32(DL + a1 * DW / SW),
              clamp32(DT + b1 * DH / SH)};
    if (Empty(dest)) return true;
    return dst.job->DrawImage(dest, w, h, img.data(), dst.state.stretchMode);
  }

  RECT dest{clamp32(DL), clamp32(DT), clamp32(DL + DW), clamp32(DT + DH)};
  std::vector<uint32_t> line, cache, dline;
  int64_t cachedRow = INT64_MIN;
  ForEachPiece(dst, dest, [&](const RECT& c) {
    int n = c.right - c.left;
    line.resize(n);
    dline.resize(n);
    // Column map of this piece, -1 where the source has no pixel.
    std::vector<int64_t> cols(n);
    // first and last span the source columns this piece uses, so one read per row covers them all.
    // If first keeps its start value, no column exists.
    int64_t first = INT64_MAX, last = INT64_MIN;
    for (int i = 0; i < n; ++i) {
      int64_t sc = srcCol(c.left + i - DL);
      if (NeedsSource(rop) && (sc < src.bounds.left || sc >= src.bounds.right)) sc = INT64_MIN;
      cols[i] = sc;
      if (sc != INT64_MIN) first = std::min(first, sc), last = std::max(last, sc);
    }
    bool anyMissing = std::find(cols.begin(), cols.end(), INT64_MIN) != cols.end();
    // The cached row holds only the columns of the current piece, so it can't be carried over to
    // the next one.
    cachedRow = INT64_MIN;
    RECT touched{0, 0, 0, 0};
    for (int y = c.top; y < c.bottom; ++y) {
      int64_t sr = srcRow(y - DT);
      bool rowOk = !NeedsSource(rop) || (sr >= src.bounds.top && sr < src.bounds.bottom);
      // A row with no source is skipped before anything is written, so the destination keeps its
      // pixels.
      if (!rowOk || (NeedsSource(rop) && first == INT64_MAX)) continue;
      // When the picture is enlarged, neighbouring destination rows share a source row, and it is
      // read only once.
      if (NeedsSource(rop) && sr != cachedRow) {
        cache.resize(static_cast<size_t>(last - first + 1));
        src.read(static_cast<int>(first), static_cast<int>(sr), static_cast<int>(last - first + 1), cache.data());
        cachedRow = sr;
      }
      // The old pixels are also needed when columns are missing: PutRow writes the full width, so
      // the gaps are filled with what was there.
      if (NeedsDest(rop) || (NeedsSource(rop) && anyMissing)) GetRowFrom(dst, c.left, y, n, dline.data());
      for (int i = 0; i < n; ++i) {
        if (NeedsSource(rop) && cols[i] == INT64_MIN) {
          line[i] = dline[i];
          continue;
        }
        uint32_t s = NeedsSource(rop) ? fix(cache[static_cast<size_t>(cols[i] - first)]) : 0;
        line[i] = Combine(rop, s, NeedsDest(rop) ? dline[i] : 0, pat);
      }
      PutRow(dst, c.left, y, n, line.data());
      // Grows from the first written row to the latest, so skipped rows at the top and bottom
      // aren't marked dirty.
      touched = Empty(touched) ? RECT{c.left, y, c.right, y + 1} : RECT{touched.left, touched.top, c.right, y + 1};
    }
    MarkDirtyDevice(dst, touched);
  });
  return true;
}

// The reader keeps a pointer to the DC, so the result may be used only while the DC exists;
// callers use it under the lock. Printer DCs must be turned away first.
Source DcSource(Dc& src) {
  Source s;
  SourceBounds(src, &s.bounds);
  Dc* p = &src;
  s.read = [p](int x, int y, int n, uint32_t* out) { GetRowFrom(*p, x, y, n, out); };
  if (src.kind == DcKind::Memory) {
    Bitmap* bm = Selected(src);
    s.mono = bm && bm->bpp == 1 && !bm->dib;
  }
  return s;
}

// Keeps a pointer to bm, which must outlive the copy. mono stays false, so the bitmap's own
// colours are used even at one bit per pixel.
Source BitmapSource(const Bitmap& bm) {
  Source s;
  s.bounds = RECT{0, 0, bm.width, bm.height};
  const Bitmap* p = &bm;
  s.read = [p](int x, int y, int n, uint32_t* out) { ReadRow(*p, x, y, n, out); };
  return s;
}

// True means the copy is done, including when nothing overlaps; false sends BitBlt on to
// StretchCopy.
bool FastCopy(Dc& dst, int x, int y, int cx, int cy, Dc& src, int x1, int y1) {
  // Same-size SRCCOPY between memory and surface DCs.
  RECT sb;
  if (!SourceBounds(src, &sb)) return false;
  auto clamp32 = [](int64_t v) {
    return static_cast<LONG>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)));
  };
  // The offset from source to destination. Copying from x1 = 3 to x = 10 gives 7, so destination
  // column 12 reads source column 5.
  int64_t ox = int64_t(x) - x1, oy = int64_t(y) - y1;
  RECT d{x, y, clamp32(int64_t(x) + cx), clamp32(int64_t(y) + cy)};
  RECT sInDest{clamp32(sb.left + ox), clamp32(sb.top + oy), clamp32(sb.right + ox), clamp32(sb.bottom + oy)};
  // Cuts the target to where source pixels exist, so the loops below need no check for missing
  // ones.
  d = Intersect(d, sInDest);
  if (Empty(d)) return true;
  Bitmap* sbm = src.kind == DcKind::Memory ? Selected(src) : nullptr;
  Bitmap* dbm = dst.kind == DcKind::Memory ? Selected(dst) : nullptr;
  bool mono = sbm && sbm->bpp == 1 && !sbm->dib && !(dbm && dbm->bpp == 1 && !dbm->dib);
  if (mono) return false;
  std::vector<uint32_t> buf;
  ForEachPiece(dst, d, [&](const RECT& c) {
    int n = c.right - c.left;
    for (int yy = c.top; yy < c.bottom; ++yy) {
      int sy = static_cast<int>(yy - oy), sx = static_cast<int>(c.left - ox);
      // 24-bit rows store blue, green, red; they are packed straight into the surface's pixels
      // without a buffer.
      if (dst.kind == DcKind::Surface && sbm && sbm->bpp == 24) {
        const uint8_t* p = sbm->Row(sy) + size_t(sx) * 3;
        uint32_t* o = dst.surface->Row(yy + dst.origin.y) + c.left + dst.origin.x;
        for (int i = 0; i < n; ++i, p += 3) o[i] = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
      } else if (sbm && dbm && sbm->bpp == dbm->bpp && sbm->bpp >= 8 && sbm->colours == dbm->colours) {
        // Raw bytes may be copied only when depth and colour table agree, since an 8-bit pixel is
        // an index into that table. Depths under 8 bits don't start on whole bytes and take the
        // buffered path.
        int bytes = sbm->bpp / 8;
        std::memmove(dbm->Row(yy) + size_t(c.left) * bytes, sbm->Row(sy) + size_t(sx) * bytes, size_t(n) * bytes);
      } else {
        buf.resize(n);
        GetRowFrom(src, sx, sy, n, buf.data());
        PutRow(dst, c.left, yy, n, buf.data());
      }
    }
    MarkDirtyDevice(dst, c);
  });
  return true;
}

}  // namespace
}  // namespace tsy::gdi

using namespace tsy::gdi;

BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Dc* dst = FindDc(hdc);
  if (!dst || !KnownRop(rop)) return FALSE;
  // PatBlt takes the lock again, which works because the mutex is recursive. The source handle
  // isn't looked at, so it may be null here.
  if (!NeedsSource(rop)) return PatBlt(hdc, x, y, cx, cy, rop);
  Dc* src = FindDc(hdcSrc);
  if (!src || src->kind == DcKind::Printer) return FALSE;
  // Zero and negative sizes succeed without drawing; only StretchBlt treats a negative size as
  // mirroring.
  if (cx <= 0 || cy <= 0) return TRUE;
  if (rop == SRCCOPY && dst->kind != DcKind::Printer && FastCopy(*dst, x, y, cx, cy, *src, x1, y1)) return TRUE;
  return StretchCopy(*dst, x, y, cx, cy, DcSource(*src), x1, y1, cx, cy, rop) ? TRUE : FALSE;
}

BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                       int wSrc, int hSrc, DWORD rop) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Dc* dst = FindDc(hdcDest);
  if (!dst || !KnownRop(rop)) return FALSE;
  if (!NeedsSource(rop)) return PatBlt(hdcDest, xDest, yDest, wDest, hDest, rop);
  Dc* src = FindDc(hdcSrc);
  if (!src || src->kind == DcKind::Printer) return FALSE;
  return StretchCopy(*dst, xDest, yDest, wDest, hDest, DcSource(*src), xSrc, ySrc, wSrc, hSrc, rop) ? TRUE : FALSE;
}

int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc, int SrcWidth,
                         int SrcHeight, const VOID* lpBits, const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Dc* dst = FindDc(hdc);
  PackedDib dib;
  if (!dst || !ReadPackedDib(lpbmi, lpBits, iUsage, &dib)) return 0;
  Bitmap view = dib.AsBitmap();
  // A bottom-up DIB counts ySrc from its lower edge.
  int64_t top = dib.topDown ? int64_t(ySrc) : int64_t(dib.height) - ySrc - SrcHeight;
  // For a bottom-up picture 100 lines high, ySrc 10 with 20 lines gives row 70 from the top.
  if (top < INT32_MIN || top > INT32_MAX) return 0;
  int sy = static_cast<int>(top), sh = SrcHeight;
  if (!StretchCopy(*dst, xDest, yDest, DestWidth, DestHeight, BitmapSource(view), xSrc, sy, SrcWidth, sh, rop))
    return 0;
  return SrcHeight < 0 ? -SrcHeight : SrcHeight;
}

int WINAPI SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT StartScan,
                             UINT cLines, const VOID* lpvBits, const BITMAPINFO* lpbmi, UINT ColorUse) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Dc* dst = FindDc(hdc);
  PackedDib dib;
  if (!dst || !ReadPackedDib(lpbmi, lpvBits, ColorUse, &dib) || w > INT32_MAX || h > INT32_MAX) return 0;
  if (cLines == 0 || StartScan >= static_cast<UINT>(dib.height)) return 0;
  // Lines past the end of the picture are not counted: 20 lines from scan 90 of a 100-line picture
  // leave 10.
  int lines = static_cast<int>(std::min<UINT>(cLines, dib.height - StartScan));
  Bitmap view = dib.AsBitmap();
  // The bits hold scan lines StartScan .. StartScan + lines of the whole picture.
  view.height = lines;
  int64_t top;
  if (dib.topDown) {
    top = int64_t(ySrc) - StartScan;
  } else {
    // Row 0 of a bottom-up band is its highest scan line. With 20 lines from scan 40, ySrc 45 and
    // h 10, the top is 20 - 5 - 10 = 5. Rows outside the band are left undrawn by StretchCopy.
    top = int64_t(lines) - (int64_t(ySrc) - StartScan) - int64_t(h);
  }
  if (top < INT32_MIN || top > INT32_MAX) return 0;
  if (!StretchCopy(*dst, xDest, yDest, static_cast<int>(w), static_cast<int>(h), BitmapSource(view), xSrc,
                   static_cast<int>(top), static_cast<int>(w), static_cast<int>(h), SRCCOPY))
    return 0;
  return lines;
}

BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (rop != PATCOPY && rop != BLACKNESS && rop != WHITENESS && rop != DSTINVERT) return FALSE;
  auto c32 = [](int64_t v) { return static_cast<LONG>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v))); };
  // A negative size extends to the left or upwards: x 10 with w -4 fills columns 6 to 9.
  int64_t x2 = int64_t(x) + w, y2 = int64_t(y) + h;
  RECT r{c32(std::min<int64_t>(x, x2)), c32(std::min<int64_t>(y, y2)), c32(std::max<int64_t>(x, x2)),
         c32(std::max<int64_t>(y, y2))};
  uint32_t rgb = rop == WHITENESS ? 0xFFFFFF : 0;
  if (rop == PATCOPY) {
    bool none;
    if (!BrushColour(*dc, dc->state.brush, &rgb, &none)) return FALSE;
    if (none) return TRUE;
  }
  FillDevice(*dc, r, rgb, rop);
  return TRUE;
}

int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Dc* dc = FindDc(hDC);
  if (!dc || !lprc) return 0;
  uint32_t rgb;
  bool none;
  if (!BrushColour(*dc, reinterpret_cast<uintptr_t>(hbr), &rgb, &none)) return 0;
  // An empty or reversed rectangle paints nothing yet succeeds, unlike PatBlt, which puts the
  // edges in order.
  if (!none && !Empty(*lprc)) FillDevice(*dc, *lprc, rgb, PATCOPY);
  return 1;
}

int WINAPI FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Dc* dc = FindDc(hDC);
  if (!dc || !lprc) return 0;
  uint32_t rgb;
  bool none;
  if (!BrushColour(*dc, reinterpret_cast<uintptr_t>(hbr), &rgb, &none)) return 0;
  const RECT& r = *lprc;
  if (none || Empty(r)) return 1;
  // Four strips one pixel wide, inside the rectangle. The corners are painted twice, which doesn't
  // show because PATCOPY overwrites.
  FillDevice(*dc, RECT{r.left, r.top, r.right, r.top + 1}, rgb, PATCOPY);
  FillDevice(*dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, rgb, PATCOPY);
  FillDevice(*dc, RECT{r.left, r.top, r.left + 1, r.bottom}, rgb, PATCOPY);
  FillDevice(*dc, RECT{r.right - 1, r.top, r.right, r.bottom}, rgb, PATCOPY);
  return 1;
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Dc* dc = FindDc(hdc);
  // The largest coordinate is refused because x + 1 and y + 1 below would overflow.
  if (!dc || dc->kind == DcKind::Printer || x == INT32_MAX || y == INT32_MAX) return CLR_INVALID;
  COLORREF result = CLR_INVALID;
  // Runs only if the pixel is inside the bitmap or the visible clip; otherwise CLR_INVALID remains
  // the answer.
  ForEachPiece(*dc, RECT{x, y, x + 1, y + 1}, [&](const RECT&) {
    uint32_t v;
    GetRowFrom(*dc, x, y, 1, &v);
    result = ColorrefFromRgb(v);
  });
  return result;
}

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Dc* dc = FindDc(hdc);
  if (!dc || x == INT32_MAX || y == INT32_MAX) return CLR_INVALID;
  if (dc->kind == DcKind::Printer) {
    FillDevice(*dc, RECT{x, y, x + 1, y + 1}, RgbFromColorref(color), PATCOPY);
    return color & 0xFFFFFF;
  }
  COLORREF result = CLR_INVALID;
  ForEachPiece(*dc, RECT{x, y, x + 1, y + 1}, [&](const RECT& c) {
    uint32_t v = RgbFromColorref(color);
    PutRow(*dc, x, y, 1, &v);
    // Reads the pixel back because a bitmap with fewer colours may hold another colour than the
    // one asked for, and the caller gets what was stored. The printer branch can't do this and
    // returns the requested colour.
    GetRowFrom(*dc, x, y, 1, &v);
    result = ColorrefFromRgb(v);
    MarkDirtyDevice(*dc, c);
  });
  return result;
}
