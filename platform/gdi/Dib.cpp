// DIB pixel formats: rows read and written in every bit depth, packed DIBs, GetDIBits and SetDIBits.
#include <algorithm>

#include "GdiObjects.h"

using namespace tsy::gdi;

namespace tsy::gdi {

namespace {

// Returns the palette index with the smallest squared RGB distance, which is at most 3 * 255 * 255
// = 195075 and so fits an int. Ties go to the lowest index, and an empty palette yields 0.
uint32_t Nearest(const std::vector<uint32_t>& pal, uint32_t rgb) {
  int best = 0;
  int bestD = INT32_MAX;
  for (size_t i = 0; i < pal.size(); ++i) {
    int dr = int((pal[i] >> 16) & 0xFF) - int((rgb >> 16) & 0xFF);
    int dg = int((pal[i] >> 8) & 0xFF) - int((rgb >> 8) & 0xFF);
    int db = int(pal[i] & 0xFF) - int(rgb & 0xFF);
    int d = dr * dr + dg * dg + db * db;
    if (d < bestD) {
      bestD = d;
      best = static_cast<int>(i);
      if (d == 0) break;
    }
  }
  return static_cast<uint32_t>(best);
}

// Widens 5 bits to 8 by repeating the top bits at the bottom, so the range ends stay exact: 0
// gives 0 and 31 gives 248 | 7 = 255.
inline uint32_t Expand5(uint32_t v) { return (v << 3) | (v >> 2); }

}  // namespace

}  // namespace tsy::gdi

namespace tsy::gdi {

// Converts n pixels starting at x to 0x00RRGGBB, whatever the bitmap's depth. Nothing is
// bounds-checked, so callers must keep x, n and y inside the bitmap.
void ReadRow(const Bitmap& bm, int x, int y, int n, uint32_t* out) {
  const uint8_t* row = bm.Row(y);
  switch (bm.bpp) {
    case 32: {
      const uint8_t* p = row + size_t(x) * 4;
      // Pixels are stored blue, green, red; the fourth byte is ignored, so the output's top byte
      // is zero.
      for (int i = 0; i < n; ++i, p += 4) out[i] = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
      break;
    }
    case 24: {
      const uint8_t* p = row + size_t(x) * 3;
      for (int i = 0; i < n; ++i, p += 3) out[i] = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
      break;
    }
    case 16: {
      const uint8_t* p = row + size_t(x) * 2;
      for (int i = 0; i < n; ++i, p += 2) {
        uint32_t v = p[0] | (uint32_t(p[1]) << 8);
        // The layout is 5-5-5 with red highest and bit 15 ignored: 0x7C00 reads as 0xFF0000.
        out[i] = (Expand5((v >> 10) & 31) << 16) | (Expand5((v >> 5) & 31) << 8) | Expand5(v & 31);
      }
      break;
    }
    default: {
      int bpp = bm.bpp;
      int perByte = 8 / bpp;
      uint32_t mask = (1u << bpp) - 1;
      for (int i = 0; i < n; ++i) {
        int xi = x + i;
        uint32_t byte = row[xi / perByte];
        // The leftmost pixel occupies the highest bits of its byte. At 4 bits, x = 3 is in byte 1
        // with shift 8 - 4 * 2 = 0, the low half; x = 2 gets shift 4.
        int shift = 8 - bpp * (xi % perByte + 1);
        uint32_t idx = (byte >> shift) & mask;
        // An index beyond the colour table reads as black.
        out[i] = idx < bm.colours.size() ? bm.colours[idx] : 0;
      }
      break;
    }
  }
}

// The inverse of ReadRow, with the same demand that callers stay in bounds. monoBackground matters
// only for 1-bit bitmaps that aren't DIBs.
void WriteRow(Bitmap& bm, int x, int y, int n, const uint32_t* in, uint32_t monoBackground) {
  uint8_t* row = bm.Row(y);
  switch (bm.bpp) {
    case 32: {
      uint8_t* p = row + size_t(x) * 4;
      for (int i = 0; i < n; ++i, p += 4) {
        p[0] = uint8_t(in[i]);
        p[1] = uint8_t(in[i] >> 8);
        p[2] = uint8_t(in[i] >> 16);
        p[3] = 0;
      }
      break;
    }
    case 24: {
      uint8_t* p = row + size_t(x) * 3;
      for (int i = 0; i < n; ++i, p += 3) {
        p[0] = uint8_t(in[i]);
        p[1] = uint8_t(in[i] >> 8);
        p[2] = uint8_t(in[i] >> 16);
      }
      break;
    }
    case 16: {
      uint8_t* p = row + size_t(x) * 2;
      for (int i = 0; i < n; ++i, p += 2) {
        // Keeps the top 5 bits of each channel, so red is shifted by 16 + 3 = 19. The low 3 bits
        // are lost: 0xFF0000 becomes 0x7C00.
        uint32_t v = ((in[i] >> 19) & 31) << 10 | ((in[i] >> 11) & 31) << 5 | ((in[i] >> 3) & 31);
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
      }
      break;
    }
    default: {
      int bpp = bm.bpp;
      int perByte = 8 / bpp;
      uint32_t mask = (1u << bpp) - 1;
      // A 1-bit device bitmap doesn't match against a palette: pixels equal to monoBackground
      // become 1 and all others 0. A 1-bit DIB goes through its colour table like the other
      // indexed depths.
      bool monoDdb = bpp == 1 && !bm.dib;
      // Remembers the last colour looked up so that runs of one colour search the palette once.
      // The starting value has a non-zero top byte, so it matches no 0x00RRGGBB pixel and the
      // first one is looked up.
      uint32_t lastIn = 0xFFFFFFFF, lastIdx = 0;
      for (int i = 0; i < n; ++i) {
        uint32_t idx;
        if (monoDdb) {
          idx = in[i] == monoBackground ? 1 : 0;
        } else {
          if (in[i] != lastIn) {
            lastIn = in[i];
            lastIdx = Nearest(bm.colours, in[i]);
          }
          idx = lastIdx;
        }
        int xi = x + i;
        int shift = 8 - bpp * (xi % perByte + 1);
        uint8_t& byte = row[xi / perByte];
        // Clears and sets only this pixel's bits, because neighbours outside the written span may
        // share the byte.
        byte = uint8_t((byte & ~(mask << shift)) | ((idx & mask) << shift));
      }
      break;
    }
  }
}

// The result points at the caller's pixels and copies only the colour table, so writes through it
// land in the caller's buffer. GetDIBits relies on this, hence the const_cast; the buffer must
// stay valid while the view is used.
Bitmap PackedDib::AsBitmap() const {
  Bitmap b;
  b.width = width;
  b.height = height;
  b.bpp = bpp;
  b.topDown = topDown;
  b.stride = stride;
  b.dib = true;
  b.bits = const_cast<uint8_t*>(bits);
  b.colours = colours;
  return b;
}

// Checks the header and describes the pixels in *out without copying them. The fields of *out are
// set only after the checks pass. Accepts uncompressed RGB with a plain colour table.
bool ReadPackedDib(const BITMAPINFO* bmi, const void* bits, UINT usage, PackedDib* out) {
  if (!bmi || !bits || usage != DIB_RGB_COLORS) return false;
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > 1024) return false;
  if (h.biCompression != BI_RGB) return false;
  // INT32_MIN is refused because the negation below, which turns a top-down height into a row
  // count, would overflow.
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return false;
  int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  // Rows are padded to 4 bytes: 5 pixels at 24 bits is 120 bits, and (120 + 31) / 32 * 4 = 16
  // bytes. The 64-bit arithmetic keeps huge widths from overflowing before the size limit is
  // applied.
  int64_t stride = (int64_t(h.biWidth) * bpp + 31) / 32 * 4;
  int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  if (stride * height > (int64_t(512) << 20)) return false;
  out->width = h.biWidth;
  out->height = height;
  out->bpp = bpp;
  out->topDown = h.biHeight < 0;
  out->stride = static_cast<int>(stride);
  out->bits = static_cast<const uint8_t*>(bits);
  out->colours.clear();
  if (bpp <= 8) {
    size_t n = size_t(1) << bpp;
    // A zero biClrUsed means a full table, and larger counts are capped at what the depth can
    // index. With fewer entries, such as 16 at 8 bits, the remaining 240 stay black.
    size_t given = h.biClrUsed ? std::min<size_t>(h.biClrUsed, n) : n;
    // The table is found through biSize, not the struct size, so longer header variants are
    // stepped over correctly.
    const RGBQUAD* q = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(bmi) + h.biSize);
    out->colours.assign(n, 0);
    for (size_t i = 0; i < given; ++i)
      out->colours[i] = (uint32_t(q[i].rgbRed) << 16) | (q[i].rgbGreen << 8) | q[i].rgbBlue;
  }
  return true;
}

}  // namespace tsy::gdi

int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT usage) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Bitmap* bm = FindBitmap(hbm);
  if (!FindDc(hdc) || !bm || !lpbmi || usage != DIB_RGB_COLORS) return 0;
  BITMAPINFOHEADER& h = lpbmi->bmiHeader;
  // Checked here because fillTable uses biSize to find the table, and the query path below returns
  // without going through ReadPackedDib.
  if (h.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  auto fillTable = [&](int bpp) {
    if (bpp > 8) return;
    RGBQUAD* q = reinterpret_cast<RGBQUAD*>(reinterpret_cast<uint8_t*>(lpbmi) + h.biSize);
    for (int i = 0; i < (1 << bpp); ++i) {
      uint32_t c = i < static_cast<int>(bm->colours.size()) ? bm->colours[i] : 0;
      q[i] = RGBQUAD{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0};
    }
  };
  // Without a buffer this is a query: a zero bit count asks for the bitmap's format in the header,
  // and any other value asks for the colour table at that depth. Both return the bitmap height.
  if (!lpvBits) {
    if (h.biBitCount == 0) {
      h.biWidth = bm->width;
      h.biHeight = bm->height;
      h.biPlanes = 1;
      h.biBitCount = static_cast<WORD>(bm->bpp);
      h.biCompression = BI_RGB;
      h.biSizeImage = static_cast<DWORD>((bm->width * bm->bpp + 31) / 32 * 4 * bm->height);
      return bm->height;
    }
    fillTable(h.biBitCount);
    return bm->height;
  }
  BITMAPINFOHEADER want = h;
  want.biWidth = bm->width;
  if (want.biHeight == 0) return 0;
  PackedDib out;
  if (!ReadPackedDib(lpbmi, lpvBits, usage, &out)) return 0;
  if (out.width != bm->width) return 0;
  fillTable(out.bpp);
  // The first parse read whatever the table held on entry. It is read again now that fillTable has
  // written it, so WriteRow picks indexes against the colours the caller will receive.
  if (out.bpp <= 8) ReadPackedDib(lpbmi, lpvBits, usage, &out);
  Bitmap view = out.AsBitmap();
  int rows = std::min(out.height, bm->height);
  if (start >= static_cast<UINT>(rows)) return 0;
  // The check above keeps this unsigned subtraction from wrapping. With 10 rows, start 8 and
  // cLines 5, two lines are copied and returned.
  int lines = static_cast<int>(std::min<UINT>(cLines, rows - start));
  std::vector<uint32_t> buf(bm->width);
  for (int i = 0; i < lines; ++i) {
    int fromBottom = static_cast<int>(start) + i;
    int srcRow = bm->height - 1 - fromBottom;
    int dstRow = out.topDown ? fromBottom : out.height - 1 - fromBottom;
    // Going through a row of 0x00RRGGBB pixels lets any source depth pair with any requested
    // depth.
    ReadRow(*bm, 0, srcRow, bm->width, buf.data());
    WriteRow(view, 0, dstRow, bm->width, buf.data(), 0xFFFFFF);
  }
  return lines;
}

int WINAPI SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const VOID* lpBits, const BITMAPINFO* lpbmi,
                     UINT ColorUse) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Bitmap* bm = FindBitmap(hbm);
  PackedDib in;
  if (!bm || !ReadPackedDib(lpbmi, lpBits, ColorUse, &in)) return 0;
  (void)hdc;
  Bitmap view = in.AsBitmap();
  int rows = std::min(in.height, bm->height);
  if (start >= static_cast<UINT>(rows)) return 0;
  int lines = static_cast<int>(std::min<UINT>(cLines, rows - start));
  // Only the shared width is copied; in a wider bitmap the pixels to the right keep their
  // contents.
  int w = std::min(in.width, bm->width);
  std::vector<uint32_t> buf(w);
  for (int i = 0; i < lines; ++i) {
    int fromBottom = static_cast<int>(start) + i;
    ReadRow(view, 0, in.topDown ? fromBottom : in.height - 1 - fromBottom, w, buf.data());
    // White is passed as the background, so on a 1-bit device bitmap white pixels are stored as 1
    // and every other colour as 0.
    WriteRow(*bm, 0, bm->height - 1 - fromBottom, w, buf.data(), 0xFFFFFF);
  }
  return lines;
}
