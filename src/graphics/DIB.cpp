/*
 * Holds 24-bit pictures in memory, reads them from bitmap files and copies rectangles between
 * them, plain, mirrored or with a transparent key colour. Create, Attach and Load do everything
 * that can fail before SetInfo replaces the old picture, so a failed call leaves that one as it
 * was. Copies clip first, then walk the rows from the top by subtracting the stride, as rows are
 * stored bottom-up. Keyed copies can use a table of runs that BuildRuns keeps for one key; handing
 * out a writable address drops it. AddBlit records a clipped copy for later instead of making it.
 */
#include "graphics/DIB.h"

#include <algorithm>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/Assert.h"
#include "graphics/BlitList.h"
#include "persistence/File.h"
#include "persistence/FileManager.h"

namespace {

const BYTE kSignature[2] = {'T', '5'};
// A 14-byte file header followed by a 40-byte BITMAPINFOHEADER; pixels cannot start before this
// offset.
const DWORD kHeadersSize = 14 + 40;

BITMAPINFO* NewInfo() {
  BITMAPINFO* info = new (std::nothrow) BITMAPINFO;
  if (info) std::memset(info, 0, sizeof(BITMAPINFO));
  return info;
}

// Built from single bytes, so p needs no alignment. The casts keep a high byte of 0x80 or more
// from being shifted into the sign bit of an int.
DWORD ReadLE32(const BYTE* p) { return p[0] | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24); }

// Clips a copy of w x h from (sx, sy) of a source sw x sh to (dx, dy) of a destination dw x dh.
bool ClipCopy(int& dx, int& dy, int& w, int& h, int& sx, int& sy, int sw, int sh, int dw, int dh) {
  // x0 and x1 are offsets within the copy, in 64 bits so that no sum overflows. With dx = 5, sx =
  // -2, w = 10, sw = 20 and dw = 12, x0 is 2 and x1 is 7, which gives dx = 7, sx = 0 and w = 5.
  int64_t x0 = std::max<int64_t>({0, -int64_t(sx), -int64_t(dx)});
  int64_t y0 = std::max<int64_t>({0, -int64_t(sy), -int64_t(dy)});
  int64_t x1 = std::min<int64_t>({int64_t(w), int64_t(sw) - sx, int64_t(dw) - dx});
  int64_t y1 = std::min<int64_t>({int64_t(h), int64_t(sh) - sy, int64_t(dh) - dy});
  // A negative w or h ends here too, since x1 or y1 is then below zero while x0 and y0 are not.
  // The arguments are still unchanged at this point.
  if (x0 >= x1 || y0 >= y1) return false;
  dx = static_cast<int>(dx + x0);
  sx = static_cast<int>(sx + x0);
  dy = static_cast<int>(dy + y0);
  sy = static_cast<int>(sy + y0);
  w = static_cast<int>(x1 - x0);
  h = static_cast<int>(y1 - y0);
  return true;
}

#if defined(__SSE2__)
// Each bit of b becomes a byte of 0xFF or 0x00, bit 0 the lowest byte.
inline uint64_t ExpandBits(BYTE b) {
  // Filled once, at the first call. Entry 5 (bits 0 and 2) is 0xFF00FF.
  static const auto table = [] {
    struct T {
      uint64_t v[256];
    } t{};
    for (int i = 0; i < 256; ++i)
      for (int k = 0; k < 8; ++k)
        if (i & (1 << k)) t.v[i] |= uint64_t(0xFF) << (8 * k);
    return t;
  }();
  return table.v[b];
}
#endif

// Row-sized copies: short enough that an inline loop beats a library call.
inline void CopyRow(BYTE* d, const BYTE* s, size_t n) {
#if defined(__SSE2__)
  // The overlapping tail below needs at least 16 bytes. For n = 20 the loop copies bytes 0 to 15
  // and the tail bytes 4 to 19. Source and destination must not overlap.
  if (n >= 16 && n <= 1024) {
    size_t i = 0;
    for (; i + 16 <= n; i += 16)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
    // The last 16 bytes again, overlapping what was copied.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n - 16),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n - 16)));
    return;
  }
#endif
  std::memcpy(d, s, n);
}

// The first stored byte, blue, lands in the highest of the three: bytes 10 20 30 (hex) give
// 0x102030. Keys are split into k0, k1 and k2 by the same rule.
inline COLORREF PixelValue(const BYTE* p) { return (DWORD(p[0]) << 16) | (DWORD(p[1]) << 8) | p[2]; }

}  // namespace

// The members are cleared before Create runs because SetInfo frees whatever they hold. If Create
// fails, the picture stays 0 x 0, and its width is how a caller can tell.
CDIB::CDIB(int width, int height)
    : m_pInfo(nullptr), m_pBits(nullptr), m_bOwnsBits(false), m_nWidth(0), m_nHeight(0), m_nImageSize(0) {
  Create(width, height);
}

CDIB::~CDIB() { FreeAll(); }

int CDIB::GetHeight() const { return m_nHeight; }

int CDIB::GetWidth() const { return m_nWidth; }

void CDIB::GetRect(LPRECT rect) const {
  if (rect) SetRect(rect, 0, 0, m_nWidth, m_nHeight);
}

void CDIB::FreeAll() {
  m_bRunsValid = false;
  m_Runs.clear();
  m_RowRuns.clear();
  // Attached pixels are left to their owner; the description is this object's own copy in either
  // case.
  if (m_bOwnsBits) delete[] m_pBits;
  delete m_pInfo;
  m_pInfo = nullptr;
  m_pBits = nullptr;
  m_bOwnsBits = false;
  m_nWidth = m_nHeight = 0;
  m_nImageSize = 0;
}

// Takes over info, and pixels too when owned is true. The old picture is freed first, so nothing
// passed in may belong to it.
void CDIB::SetInfo(BITMAPINFO* info, BYTE* pixels, bool owned) {
  FreeAll();
  m_pInfo = info;
  m_pBits = pixels;
  m_bOwnsBits = owned;
  m_nWidth = info->bmiHeader.biWidth;
  m_nHeight = info->bmiHeader.biHeight;
  m_nImageSize = static_cast<DWORD>(Stride(m_nWidth)) * static_cast<DWORD>(m_nHeight);
}

bool CDIB::Create(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  const int64_t limit = int64_t(512) << 20;
  // Worked out in 64 bits because width * 3 can overflow an int. A width of 5 gives 15 bytes,
  // padded to 16.
  const int64_t stride = (int64_t(width) * 3 + 3) & ~int64_t(3);
  // Dividing the limit avoids multiplying an unchecked height. The size that passes is at most 512
  // MB and so fits a DWORD.
  if (stride > limit || height > limit / stride) return false;
  const int64_t size = stride * height;
  BITMAPINFO* info = NewInfo();
  BYTE* pixels = info ? new (std::nothrow) BYTE[static_cast<size_t>(size)] : nullptr;
  if (!pixels) {
    delete info;
    return false;
  }
  BITMAPINFOHEADER& h = info->bmiHeader;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = 24;
  h.biCompression = BI_RGB;
  SetInfo(info, pixels, true);
  return true;
}

// The caller must keep the pixels alive while this picture uses them. A negative height, which
// marks a top-down bitmap, is refused because Address counts rows from the bottom.
bool CDIB::Attach(const BITMAPINFO* info, BYTE* pixels) {
  if (!info || !pixels) return false;
  if (info->bmiHeader.biWidth <= 0 || info->bmiHeader.biHeight <= 0) return false;
  BITMAPINFO* copy = NewInfo();
  if (!copy) return false;
  std::memcpy(copy, info, sizeof(BITMAPINFO));
  SetInfo(copy, pixels, false);
  return true;
}

// Reads straight through from the file's current position without seeking: 14 bytes, 40 bytes, the
// gap, then the pixels.
bool CDIB::Load(CFile& file) {
  BYTE header[kHeadersSize];
  DWORD got = 0;
  file.Read(header, 14, &got);
  if (got != 14 || header[0] != kSignature[0] || header[1] != kSignature[1]) {
    WriteLog("Not a bitmap file");
    return false;
  }
  got = 0;
  file.Read(header + 14, 40, &got);
  BITMAPINFOHEADER h;
  std::memcpy(&h, header + 14, sizeof h);
  // The header must describe a 24-bit picture that the file's bytes can hold.
  DWORD fileSize = file.GetSize();
  DWORD offset = ReadLE32(header + 10);
  const int64_t limit = std::min<int64_t>(int64_t(fileSize) - offset, int64_t(512) << 20);
  const int64_t stride = (int64_t(h.biWidth) * 3 + 3) & ~int64_t(3);
  // The order of the tests matters: a width of 0 gives a stride of 0, so the width must be found
  // positive before the division. The header fields mean nothing unless all 40 bytes were read,
  // hence got comes first.
  if (got != 40 || h.biWidth <= 0 || h.biHeight <= 0 || h.biBitCount != 24 || offset < kHeadersSize ||
      offset > fileSize || stride > limit || h.biHeight > limit / stride) {
    WriteLog("Not a bitmap file");
    return false;
  }
  // Anything between the headers and the pixels is skipped.
  for (DWORD skip = offset - kHeadersSize; skip > 0;) {
    BYTE scratch[256];
    // Pieces of at most 256 bytes: an offset of 1078 leaves 1024 bytes to skip, in four reads.
    DWORD n = std::min<DWORD>(skip, sizeof scratch);
    got = 0;
    if (!file.Read(scratch, n, &got) || got != n) {
      WriteLog("Not a bitmap file");
      return false;
    }
    skip -= n;
  }
  const int64_t size = stride * h.biHeight;
  BITMAPINFO* info = NewInfo();
  BYTE* pixels = info ? new (std::nothrow) BYTE[static_cast<size_t>(size)] : nullptr;
  if (!pixels) {
    delete info;
    WriteLog("Not a bitmap file");
    return false;
  }
  got = 0;
  file.Read(pixels, static_cast<DWORD>(size), &got);
  if (got != size) {
    delete[] pixels;
    delete info;
    WriteLog("Not a bitmap file");
    return false;
  }
  std::memcpy(&info->bmiHeader, &h, sizeof h);
  SetInfo(info, pixels, true);
  return true;
}

bool CDIB::Load(const std::string& fileName) {
  CFileManager file(true);
  if (!file.Open(fileName)) {
    file.Close();
    WriteLog("Failed to open file");
    return false;
  }
  // The other overload logs its own reason for a failure, so a bad file leaves two lines in the
  // log.
  bool ok = Load(file);
  file.Close();
  if (!ok) WriteLog("Failed to load file");
  return ok;
}

// Row y from the top is stored as row height - 1 - y. In a 5 x 4 picture (stride 16), pixel (2, 1)
// is at byte 2 * 16 + 6 = 38. Unlike GetPixelAddress it keeps the runs, so code that just reads
// goes through here.
const BYTE* CDIB::Address(int x, int y) const {
  if (!m_pBits || x < 0 || x >= m_nWidth || y < 0 || y >= m_nHeight) return nullptr;
  return m_pBits + size_t(m_nHeight - 1 - y) * Stride(m_nWidth) + size_t(x) * 3;
}

BYTE* CDIB::GetPixelAddress(int x, int y) const {
  // The caller may write through the address, so the runs can no longer be relied on. A later
  // keyed copy builds them again; fetch the address anew before writing after that, or the table
  // will not notice the change.
  m_bRunsValid = false;
  return const_cast<BYTE*>(Address(x, y));
}

BYTE* CDIB::GetPixelAddressMirrored(int x, int y) const {
  if (x < 0 || x >= m_nWidth) return nullptr;
  return GetPixelAddress(m_nWidth - 1 - x, y);
}

bool CDIB::BuildRuns(COLORREF key) const {
  // Borrowed pixels can be changed by their owner without a call to this object, so no table is
  // kept for them.
  if (!m_bOwnsBits || !m_pBits) return false;
  // There is one table per picture; asking for another key replaces it.
  if (m_bRunsValid && m_nRunsKey == key) return true;
  m_Runs.clear();
  // Starts with 0 and gains one entry per row, so row y can read entry y + 1 as its end. A row
  // made up of the key alone adds no run, and its two entries are equal.
  m_RowRuns.assign(1, 0);
  const BYTE k0 = BYTE(key >> 16), k1 = BYTE(key >> 8), k2 = BYTE(key);
  for (int y = 0; y < m_nHeight; ++y) {
    const BYTE* row = Address(0, y);
    int x = 0;
    while (x < m_nWidth) {
      while (x < m_nWidth && row[x * 3] == k0 && row[x * 3 + 1] == k1 && row[x * 3 + 2] == k2) ++x;
      int start = x;
      while (x < m_nWidth && !(row[x * 3] == k0 && row[x * 3 + 1] == k1 && row[x * 3 + 2] == k2)) ++x;
      // For a row of key, A, A, key, B the runs are {1, 3} and {4, 5}.
      if (x > start) m_Runs.push_back(PixelRun{start, x});
    }
    m_RowRuns.push_back(static_cast<uint32_t>(m_Runs.size()));
  }
  m_nRunsKey = key;
  m_bRunsValid = true;
  return true;
}

bool CDIB::GetPixel(int x, int y, COLORREF& colour) const {
  const BYTE* p = Address(x, y);
  if (!p) {
    colour = 0;
    WriteLog("Out of range pixel coords");
    return false;
  }
  colour = PixelValue(p);
  return true;
}

bool CDIB::GetPixelMirrored(int x, int y, COLORREF& colour) const {
  const BYTE* p = (x < 0 || x >= m_nWidth) ? nullptr : Address(m_nWidth - 1 - x, y);
  if (!p) {
    colour = 0;
    WriteLog("Out of range pixel coords");
    return false;
  }
  colour = PixelValue(p);
  return true;
}

void CDIB::Blit(CDIB* dest, int dx, int dy, int w, int h, int sx, int sy, COLORREF key) const {
  if (!dest || w == 0 || h == 0 || !m_pBits || !dest->m_pBits) return;
  if (!ClipCopy(dx, dy, w, h, sx, sy, m_nWidth, m_nHeight, dest->m_nWidth, dest->m_nHeight)) return;
  const int srcStride = Stride(m_nWidth), dstStride = Stride(dest->m_nWidth);
  const BYTE* s = Address(sx, sy);
  // This also drops the destination's runs, as its pixels are about to change.
  BYTE* d = dest->GetPixelAddress(dx, dy);
  if (key == COLOUR_KEY_NONE) {
    if (srcStride == dstStride && w * 3 > srcStride - 4 && dest != this) {
      // Whole rows of equal layout: one block, from the bottom row of the rectangle up.
      std::memcpy(d - size_t(h - 1) * dstStride, s - size_t(h - 1) * srcStride, size_t(h - 1) * srcStride + w * 3);
      return;
    }
    if (dest != this) {
      for (int j = 0; j < h; ++j, s -= srcStride, d -= dstStride) CopyRow(d, s, size_t(w) * 3);
      return;
    }
    // Within one picture a row may overlap itself when it moves sideways, which memmove allows and
    // CopyRow does not.
    for (int j = 0; j < h; ++j, s -= srcStride, d -= dstStride) std::memmove(d, s, size_t(w) * 3);
    return;
  }
  // The key as it is stored: blue, green, red.
  const BYTE k0 = BYTE(key >> 16), k1 = BYTE(key >> 8), k2 = BYTE(key);
  if (key > 0xFFFFFF) {  // no pixel can have it: every pixel is copied
    for (int j = 0; j < h; ++j, s -= srcStride, d -= dstStride) std::memmove(d, s, size_t(w) * 3);
    return;
  }
  // A copy within one picture must not use the table: BuildRuns would mark it valid just before
  // the writes below made it stale. Pictures with borrowed pixels also go on to the scan further
  // down.
  if (dest != this && BuildRuns(key)) {
    // The pixels that are not the key, as runs found once for this picture and key.
    BYTE* const d0 = d - size_t(dx) * 3;
    for (int j = 0; j < h; ++j) {
      const BYTE* row = s - size_t(j) * srcStride - size_t(sx) * 3;
      BYTE* out = d0 - size_t(j) * dstStride;
      for (uint32_t r = m_RowRuns[sy + j], end = m_RowRuns[sy + j + 1]; r < end; ++r) {
        // Cuts the run to the source columns wanted. With sx = 5, w = 10 and dx = 20, a run {3, 9}
        // becomes 5 to 8 and lands in columns 20 to 23. Runs outside leave a >= b.
        int a = std::max(m_Runs[r].start, sx), b = std::min(m_Runs[r].end, sx + w);
        if (a < b) CopyRow(out + size_t(dx + a - sx) * 3, row + size_t(a) * 3, size_t(b - a) * 3);
      }
    }
    return;
  }
#if defined(__SSE2__)
  // Sixteen pixels (48 bytes) at a time: the key repeated with the phase of each 16-byte part.
  alignas(16) BYTE pattern[48];
  // 48 is the smallest size that holds whole pixels and whole 16-byte parts. The parts start with
  // k0, k1 and k2 in turn, since 16 % 3 is 1 and 32 % 3 is 2.
  for (int b = 0; b < 48; ++b) pattern[b] = b % 3 == 0 ? k0 : b % 3 == 1 ? k1 : k2;
  const __m128i p0 = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern));
  const __m128i p1 = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern + 16));
  const __m128i p2 = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern + 32));
  const uint64_t kFirstBytes = 0x249249249249ULL;  // bit 3j: pixel j
#endif
  for (int j = 0; j < h; ++j, s -= srcStride, d -= dstStride) {
    // Carries over from the 16-pixel loop to the run loop, which does the remaining w % 16 pixels,
    // or the whole row without SSE2.
    int i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= w; i += 16) {
      const BYTE* sp = s + i * 3;
      uint64_t eq =
          uint64_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sp)), p0))) |
          uint64_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sp + 16)), p1)))
              << 16 |
          uint64_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sp + 32)), p2)))
              << 32;
      // A pixel is the key only if its three bytes all match. For low bits 011111, pixel 0 matches
      // fully and pixel 1 in two bytes, so just bit 0 remains. The mask drops matches that
      // straddle two pixels.
      uint64_t keyed = eq & (eq >> 1) & (eq >> 2) & kFirstBytes;
      if (keyed == 0) {
        std::memcpy(d + i * 3, sp, 48);
      } else if (keyed != kFirstBytes) {
        // Keeps the destination's bytes under key pixels, takes the source's elsewhere.
        uint64_t bytes = keyed | (keyed << 1) | (keyed << 2);
        BYTE* dp = d + i * 3;
        for (int part = 0; part < 3; ++part) {
          // _mm_set_epi64x takes the high half first, hence bits 8 to 15 of the part before bits 0
          // to 7.
          __m128i mask = _mm_set_epi64x(static_cast<long long>(ExpandBits(BYTE(bytes >> (16 * part + 8)))),
                                        static_cast<long long>(ExpandBits(BYTE(bytes >> (16 * part)))));
          __m128i* q = reinterpret_cast<__m128i*>(dp + 16 * part);
          __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sp + 16 * part));
          __m128i old = _mm_loadu_si128(q);
          _mm_storeu_si128(q, _mm_or_si128(_mm_and_si128(mask, old), _mm_andnot_si128(mask, src)));
        }
      }
    }
#endif
    // Copies each run of pixels that are not the key in one piece.
    while (i < w) {
      while (i < w && s[i * 3] == k0 && s[i * 3 + 1] == k1 && s[i * 3 + 2] == k2) ++i;
      int start = i;
      while (i < w && !(s[i * 3] == k0 && s[i * 3 + 1] == k1 && s[i * 3 + 2] == k2)) ++i;
      if (i > start) std::memcpy(d + start * 3, s + start * 3, size_t(i - start) * 3);
    }
  }
}

void CDIB::BlitMirrored(CDIB* dest, int dx, int dy, int w, int h, int sx, int sy, COLORREF key) const {
  if (!dest || w == 0 || h == 0 || !m_pBits || !dest->m_pBits) return;
  // Logical source columns sx + i of the mirror image must exist, as in the plain copy.
  if (!ClipCopy(dx, dy, w, h, sx, sy, m_nWidth, m_nHeight, dest->m_nWidth, dest->m_nHeight)) return;
  const int srcStride = Stride(m_nWidth), dstStride = Stride(dest->m_nWidth);
  const BYTE* s = Address(m_nWidth - 1 - sx, sy);  // pixel of mirror column sx, moving left for each i
  BYTE* d = dest->GetPixelAddress(dx, dy);
  for (int j = 0; j < h; ++j, s -= srcStride, d -= dstStride) {
    // Columns run backwards but the bytes of a pixel keep their order, so pixels are moved one by
    // one. In a picture 10 wide, sx = 2 and w = 3 read columns 7, 6, 5.
    for (int i = 0; i < w; ++i) {
      const BYTE* p = s - i * 3;
      // COLOUR_KEY_NONE needs no branch of its own: a pixel value has 24 bits and cannot equal it.
      if (PixelValue(p) == key) continue;
      BYTE* q = d + i * 3;
      q[0] = p[0];
      q[1] = p[1];
      q[2] = p[2];
    }
  }
}

bool CDIB::AddBlit(CBlitList& list, int dx, int dy, int w, int h, int sx, int sy, COLORREF key, bool mirrored) const {
  CDIB* dest = list.m_pDest;
  // A copy that would paint nothing counts as added, so the caller need not fall back to Blit for
  // it.
  if (!dest || w == 0 || h == 0 || !m_pBits || !dest->m_pBits) return true;
  if (dest == this) return false;
  if (!ClipCopy(dx, dy, w, h, sx, sy, m_nWidth, m_nHeight, dest->m_nWidth, dest->m_nHeight)) return true;
  const RECT& area = list.m_Area;
  // Cuts the copy to the area as well, and the source moves along. With dx = 10, w = 20, sx = 0
  // and an area from 15 to 100, the layer starts at 15 with w = 15 and sx = 5.
  const int64_t x0 = std::max<int64_t>(dx, area.left), x1 = std::min<int64_t>(int64_t(dx) + w, area.right);
  const int64_t y0 = std::max<int64_t>(dy, area.top), y1 = std::min<int64_t>(int64_t(dy) + h, area.bottom);
  if (x0 >= x1 || y0 >= y1) return true;
  const bool solid = key > 0xFFFFFF;  // no pixel can have it: every pixel is copied
  if (!solid && !BuildRuns(key)) return false;
  // The layer holds a bare pointer, so the picture must outlive its use in the list. Its runs must
  // also stay as built here; a keyed copy with another key would replace them.
  list.m_Layers.push_back(CBlitList::Layer{this, int(x0), int(y0), int(x1 - x0), int(y1 - y0), int(sx + x0 - dx),
                                           int(sy + y0 - dy), key, solid, mirrored});
  return true;
}
