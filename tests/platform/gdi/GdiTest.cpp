// Drawing in memory and on surfaces: formats, clipping, stale handles, printer forwarding.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gdi/GdiInternal.h"
#include "win32.h"

namespace {

// The header and the colour table lie in one byte block, as BITMAPINFO expects. The pointer from
// info() is into the vector, so it is valid only until the block is resized or destroyed.
struct Dib {
  BITMAPINFO* info() { return reinterpret_cast<BITMAPINFO*>(block.data()); }
  std::vector<uint8_t> block;
};

Dib MakeInfo(int w, int h, int bpp, std::vector<RGBQUAD> colours = {}) {
  Dib d;
  // The extra 4 bytes cover the single colour entry that BITMAPINFO itself declares: without
  // colours the block is 40 + 0 + 4 = 44 bytes, the full size of the struct.
  d.block.resize(sizeof(BITMAPINFOHEADER) + colours.size() * sizeof(RGBQUAD) + 4);
  BITMAPINFOHEADER& hd = d.info()->bmiHeader;
  hd.biSize = sizeof(BITMAPINFOHEADER);
  hd.biWidth = w;
  hd.biHeight = h;
  hd.biPlanes = 1;
  hd.biBitCount = static_cast<WORD>(bpp);
  hd.biCompression = BI_RGB;
  // For depths up to 8 bits a biClrUsed of 0 means a full table, not an absent one, so a palette
  // DIB that is to be created should be given its colours here.
  hd.biClrUsed = static_cast<DWORD>(colours.size());
  if (!colours.empty()) std::memcpy(d.block.data() + sizeof(BITMAPINFOHEADER), colours.data(), colours.size() * 4);
  return d;
}

// A memory DC holding a new DIB section.
struct MemDib {
  MemDib(int w, int h, int bpp, std::vector<RGBQUAD> colours = {}) {
    Dib d = MakeInfo(w, h, bpp, colours);
    // The bitmap owns the pixel memory, so bits is valid only until bmp is deleted. The header
    // block d is needed just for this call and dies with the constructor.
    bmp = CreateDIBSection(nullptr, d.info(), DIB_RGB_COLORS, &bits, nullptr, 0);
    dc = CreateCompatibleDC(nullptr);
    // The DC's first bitmap is kept, because it has to go back in before bmp can be deleted.
    old = SelectObject(dc, bmp);
  }
  // The order is fixed: a bitmap still selected into a DC is refused by DeleteObject, so the old
  // one is put back first and bmp is deleted last.
  ~MemDib() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
  }
  HBITMAP bmp;
  void* bits = nullptr;
  HDC dc;
  HGDIOBJ old;
};

TEST(GdiBitmaps, DibSectionLayoutsAndGetObject) {
  struct Case {
    int w, h, bpp;
    // The expected row size is the width in bits rounded up to a multiple of 4 bytes. Five pixels
    // of 24 bits are 15 bytes and give 16; nine pixels of 4 bits are 36 bits, so 5 bytes, and give
    // 8; nine pixels of 1 bit give 4.
    LONG widthBytes;
  } cases[] = {{1, 1, 24, 4}, {5, 2, 24, 16}, {3, -2, 32, 12}, {9, 3, 1, 4}, {9, 3, 4, 8}, {5, 1, 8, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bpp);
    // Depths up to 8 bits get a full table of 2, 16 or 256 entries; 24 and 32 bits get none.
    std::vector<RGBQUAD> pal(c.bpp <= 8 ? (1u << c.bpp) : 0);
    Dib d = MakeInfo(c.w, c.h, c.bpp, pal);
    void* bits = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, d.info(), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(bits, nullptr);
    DIBSECTION ds{};
    EXPECT_EQ(GetObjectA(b, sizeof ds, &ds), static_cast<int>(sizeof(DIBSECTION)));
    EXPECT_EQ(ds.dsBm.bmWidth, c.w);
    // A negative height asks for top-down rows. The BITMAP part reports the plain count, 2 for -2,
    // while the header part checked further down keeps the sign.
    EXPECT_EQ(ds.dsBm.bmHeight, c.h < 0 ? -c.h : c.h);
    EXPECT_EQ(ds.dsBm.bmWidthBytes, c.widthBytes);
    EXPECT_EQ(ds.dsBm.bmBitsPixel, c.bpp);
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    EXPECT_EQ(ds.dsBmih.biHeight, c.h);
    BITMAP bm{};
    // The buffer size chooses the answer: the same handle fills a DIBSECTION or only a BITMAP, and
    // 4 bytes are too few for either and give 0.
    EXPECT_EQ(GetObjectA(b, sizeof bm, &bm), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(GetObjectA(b, 4, &bm), 0);
    EXPECT_TRUE(DeleteObject(b));
  }
}

TEST(GdiBitmaps, RefusedHeaders) {
  // Each row has one reason to be refused: zero width, zero height, negative width, a depth of 7,
  // run-length compression, palette-index colours, and a size too large to compute in 32 bits. The
  // last would need 2^30 * 4 * 2^20 = 2^52 bytes.
  struct Case {
    int w, h, bpp;
    DWORD compression;
    UINT usage;
  } cases[] = {{0, 4, 24, BI_RGB, DIB_RGB_COLORS},
               {4, 0, 24, BI_RGB, DIB_RGB_COLORS},
               {-3, 4, 24, BI_RGB, DIB_RGB_COLORS},
               {4, 4, 7, BI_RGB, DIB_RGB_COLORS},
               {4, 4, 8, BI_RLE8, DIB_RGB_COLORS},
               {4, 4, 24, BI_RGB, DIB_PAL_COLORS},
               {1 << 30, 1 << 20, 32, BI_RGB, DIB_RGB_COLORS}};
  for (const Case& c : cases) {
    Dib d = MakeInfo(c.w, c.h, c.bpp);
    d.info()->bmiHeader.biCompression = c.compression;
    // Starts non-null, so the null check below proves that a refused call clears the pointer.
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, d.info(), c.usage, &bits, nullptr, 0), nullptr) << c.w << "x" << c.h;
    EXPECT_EQ(bits, nullptr);
  }
  EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
}

TEST(GdiBitmaps, PaletteDibsReadAndWriteThroughTheirColourTable) {
  // 8-bit with a full table: index 1 is red, index 2 green; 24-bit target reads the colours.
  std::vector<RGBQUAD> pal(256, RGBQUAD{0, 0, 0, 0});
  // RGBQUAD lists blue, green, red, reserved, so 255 in the third place is red.
  pal[1] = RGBQUAD{0, 0, 255, 0};
  pal[2] = RGBQUAD{0, 255, 0, 0};
  MemDib src(4, 1, 8, pal);
  static_cast<uint8_t*>(src.bits)[0] = 1;
  static_cast<uint8_t*>(src.bits)[1] = 2;
  EXPECT_EQ(GetPixel(src.dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(src.dc, 1, 0), RGB(0, 255, 0));
  MemDib dst(4, 1, 24);
  ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 4, 1, src.dc, 0, 0, SRCCOPY));
  const uint8_t* p = static_cast<uint8_t*>(dst.bits);
  EXPECT_EQ(p[2], 255);  // red of pixel 0 (bytes blue, green, red)
  EXPECT_EQ(p[4], 255);  // green of pixel 1
  // And back: a 1-bit DIB picks the nearest entry.
  MemDib mono(4, 1, 1, {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}});
  // The row now holds red, green, near-white and black. Red and green have one full channel of
  // three and so lie nearer to black than to white; only pixel 2 goes to entry 1.
  SetPixel(dst.dc, 2, 0, RGB(250, 250, 250));
  ASSERT_TRUE(BitBlt(mono.dc, 0, 0, 4, 1, dst.dc, 0, 0, SRCCOPY));
  // The leftmost pixel is the highest bit, so pixel 2 is 0x80 >> 2 = 0x20.
  EXPECT_EQ(static_cast<uint8_t*>(mono.bits)[0], 0x20);  // only pixel 2 is white
}

TEST(GdiBitmaps, BottomUpStorageIsAddressedFromTheTop) {
  MemDib m(2, 2, 24);
  uint8_t* p = static_cast<uint8_t*>(m.bits);  // first stored row is the bottom row
  // These three bytes are blue, green and red of the first stored pixel, which is x = 0 in the
  // bottom row, y = 1 for a height of 2.
  p[0] = 0x11;
  p[1] = 0x22;
  p[2] = 0x33;
  EXPECT_EQ(GetPixel(m.dc, 0, 1), RGB(0x33, 0x22, 0x11));
  EXPECT_EQ(GetPixel(m.dc, 0, 0), RGB(0, 0, 0));
  // Width 2 allows x = 0 and 1; outside the bitmap the result is CLR_INVALID, not black.
  EXPECT_EQ(GetPixel(m.dc, 2, 0), CLR_INVALID);
}

TEST(GdiBlit, ClippedToSourceAndDestination) {
  MemDib src(4, 4, 32), dst(4, 4, 32);
  RECT all{0, 0, 4, 4};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(src.dc, &all, red);
  FillRect(dst.dc, &all, blue);
  // Source rectangle hangs off the source's left and top; destination hangs off the right.
  EXPECT_TRUE(BitBlt(dst.dc, 2, 1, 10, 10, src.dc, -1, -1, SRCCOPY));
  // Destination (x, y) reads source (x - 3, y - 2), because (2, 1) is paired with (-1, -1). Pixels
  // whose source lies outside keep their old blue instead of turning black. The third check, (1,
  // 2), lies left of the destination rectangle.
  EXPECT_EQ(GetPixel(dst.dc, 2, 1), RGB(0, 0, 255));  // from source (-1, -1): nothing there
  EXPECT_EQ(GetPixel(dst.dc, 3, 2), RGB(255, 0, 0));  // from source (0, 0)
  EXPECT_EQ(GetPixel(dst.dc, 1, 2), RGB(0, 0, 255));
  // Wildly wrong arguments touch nothing and do not crash.
  EXPECT_TRUE(BitBlt(dst.dc, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX, INT32_MAX, src.dc, INT32_MAX, 0, SRCCOPY));
  // The call above has y + height at about 1.07 + 2.15 thousand million, beyond a 32-bit int, so
  // clipping must not depend on such a sum fitting.
  EXPECT_EQ(GetPixel(dst.dc, 0, 0), RGB(0, 0, 255));
  DeleteObject(red);
  DeleteObject(blue);
}

TEST(GdiBlit, SurfaceDcsClipToTheirListAndMarkTheSurfaceDirty) {
  tsy::gdi::Surface s(20, 10);
  // The origin and the clip rectangles are in surface coordinates, while drawing uses DC
  // coordinates: DC point (0, 0) is surface point (5, 2).
  HDC dc = tsy::gdi::CreateSurfaceDC(s, POINT{5, 2}, {RECT{5, 2, 10, 6}, RECT{12, 2, 14, 6}}, nullptr);
  ASSERT_NE(dc, nullptr);
  // Clears what was marked dirty before, so that the rectangle read later comes from the fill
  // alone.
  s.TakeDirty(nullptr);
  RECT r{0, 0, 100, 100};
  HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  EXPECT_TRUE(FillRect(dc, &r, white));
  int painted = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) painted += s.pixels[y * 20 + x] == 0xFFFFFF;
  // Right and bottom edges are exclusive: 10 - 5 = 5 columns and 14 - 12 = 2 columns, both over 6
  // - 2 = 4 rows, make 20 + 8 = 28 pixels.
  EXPECT_EQ(painted, 5 * 4 + 2 * 4);
  EXPECT_EQ(s.pixels[2 * 20 + 5], 0xFFFFFFu);  // DC point (0, 0)
  EXPECT_EQ(s.pixels[2 * 20 + 11], 0u);        // between the two clip rectangles
  RECT d;
  // Dirty areas are joined into one bounding box. It runs from 5 to 14 and so includes the
  // unpainted gap at columns 10 and 11.
  ASSERT_TRUE(s.TakeDirty(&d));
  EXPECT_EQ(d.left, 5);
  EXPECT_EQ(d.top, 2);
  EXPECT_EQ(d.right, 14);
  EXPECT_EQ(d.bottom, 6);
  // Taking the dirty area also resets it, so a second call finds nothing.
  EXPECT_FALSE(s.TakeDirty(&d));
  EXPECT_TRUE(DeleteDC(dc));
}

TEST(GdiBlit, DibToScreenAndBack) {
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 1024);
  EXPECT_EQ(GetDeviceCaps(screen, VERTRES), 768);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
  MemDib m(3, 2, 24);
  SetPixel(m.dc, 0, 0, RGB(1, 2, 3));
  SetPixel(m.dc, 2, 1, RGB(4, 5, 6));
  // The screen surface outlives a single test, so older dirty marks are dropped before the blit.
  tsy::gdi::Screen().TakeDirty(nullptr);
  EXPECT_TRUE(BitBlt(screen, 1020, 766, 3, 2, m.dc, 0, 0, SRCCOPY));  // one column falls off the screen
  auto& px = tsy::gdi::Screen().pixels;
  // Surface pixels are 0x00RRGGBB, whereas a COLORREF has red in the low byte: RGB(1, 2, 3) is
  // 0x030201 but is stored as 0x010203.
  EXPECT_EQ(px[766 * 1024 + 1020], 0x010203u);
  EXPECT_EQ(px[767 * 1024 + 1022], 0x040506u);
  RECT d;
  ASSERT_TRUE(tsy::gdi::Screen().TakeDirty(&d));
  // The edge is exclusive: the blit covers columns 1020 to 1022, and 1020 + 3 = 1023.
  EXPECT_EQ(d.right, 1023);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  // ReleaseDC has already given the screen DC back, so DeleteDC must refuse the handle.
  EXPECT_FALSE(DeleteDC(screen));
}

TEST(GdiBlit, StretchDIBitsOriginMirrorAndScale) {
  // 2 x 2 bottom-up 24-bit: stored rows bottom first.
  Dib d = MakeInfo(2, 2, 24);
  // A row of two 24-bit pixels is 6 bytes, padded to 8; two rows make 16.
  uint8_t px[16] = {0};
  auto put = [&](int storedRow, int x, uint32_t rgb) {
    uint8_t* p = px + storedRow * 8 + x * 3;
    // Stores the low byte first, which gives the blue, green, red order of a 24-bit DIB for a
    // colour written as 0xRRGGBB.
    p[0] = uint8_t(rgb), p[1] = uint8_t(rgb >> 8), p[2] = uint8_t(rgb >> 16);
  };
  put(1, 0, 0xAA0000);  // top-left
  put(1, 1, 0x00BB00);  // top-right
  put(0, 0, 0x0000CC);  // bottom-left
  put(0, 1, 0x111111);  // bottom-right
  struct Case {
    // Source coordinates count from the lower edge, so with sy = 0 and sh = 2 the whole picture is
    // taken. A negative height starting at sy = 2 takes the same two rows in reverse, which brings
    // the bottom-left 0x0000CC to the top.
    int dw, dh, sx, sy, sw, sh;
    COLORREF topLeft;
  } cases[] = {
      {2, 2, 0, 0, 2, 2, RGB(0xAA, 0, 0)},   // upright
      {-2, 2, 0, 0, 2, 2, RGB(0, 0xBB, 0)},  // mirrored left to right
      {2, 2, 0, 2, 2, -2, RGB(0, 0, 0xCC)},  // upside down
      {4, 4, 0, 1, 1, 1, RGB(0xAA, 0, 0)},   // ySrc counts from the lower edge: row 1 is the top row
      {4, 4, 1, 0, 1, 1, RGB(0x11, 0x11, 0x11)},
  };
  for (const Case& c : cases) {
    MemDib dst(4, 4, 32);
    // A negative width extends to the left of x, so a mirrored copy has to start at 2 to cover
    // columns 0 and 1.
    int x = c.dw < 0 ? 2 : 0, y = c.dh < 0 ? 2 : 0;
    // This mode picks source pixels without blending them, so scaled results can be compared
    // exactly.
    SetStretchBltMode(dst.dc, COLORONCOLOR);
    // The return value is the number of source rows used, without the sign: -2 still gives 2.
    EXPECT_EQ(StretchDIBits(dst.dc, x, y, c.dw, c.dh, c.sx, c.sy, c.sw, c.sh, px, d.info(), DIB_RGB_COLORS, SRCCOPY),
              c.sh < 0 ? -c.sh : c.sh);
    EXPECT_EQ(GetPixel(dst.dc, 0, 0), c.topLeft) << c.dw << " " << c.sh << " " << c.sy;
    if (c.dw == 4) {
      EXPECT_EQ(GetPixel(dst.dc, 3, 3), c.topLeft);  // one pixel scaled over the whole 4 x 4
    }
  }
  EXPECT_EQ(StretchDIBits(nullptr, 0, 0, 2, 2, 0, 0, 2, 2, px, d.info(), DIB_RGB_COLORS, SRCCOPY), 0);
}

TEST(GdiObjects, StaleAndWrongHandlesFailQuietly) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP b = CreateCompatibleBitmap(dc, 2, 2);
  ASSERT_TRUE(DeleteObject(b));
  ASSERT_TRUE(DeleteDC(dc));
  // A value no call here returned, as opposed to dc, which was valid and has been deleted. Both
  // must fail in the same way.
  HDC bogus = reinterpret_cast<HDC>(static_cast<uintptr_t>(0xDEADBEEF0));
  for (HDC h : {dc, bogus}) {
    EXPECT_FALSE(DeleteDC(h));
    EXPECT_EQ(SelectObject(h, GetStockObject(WHITE_BRUSH)), nullptr);
    EXPECT_FALSE(BitBlt(h, 0, 0, 1, 1, h, 0, 0, SRCCOPY));
    EXPECT_EQ(GetDeviceCaps(h, HORZRES), 0);
    EXPECT_EQ(SetStretchBltMode(h, COLORONCOLOR), 0);
    EXPECT_EQ(GetPixel(h, 0, 0), CLR_INVALID);
    RECT r{0, 0, 1, 1};
    EXPECT_EQ(FillRect(h, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
  }
  EXPECT_FALSE(DeleteObject(b));
  BITMAP bm;
  EXPECT_EQ(GetObjectA(b, sizeof bm, &bm), 0);
  // No argument limits these counts to this test, so a DC or bitmap that an earlier test in the
  // same process left alive could show up here too.
  EXPECT_EQ(tsy::gdi::LiveObjects().dcs, 0);
  EXPECT_EQ(tsy::gdi::LiveObjects().bitmaps, 0);
}

TEST(GdiObjects, SelectionRules) {
  HDC a = CreateCompatibleDC(nullptr);
  HDC b = CreateCompatibleDC(nullptr);
  // A new memory DC holds a 1 x 1 monochrome bitmap, so a bitmap compatible with it is monochrome too.
  HBITMAP mono = CreateCompatibleBitmap(a, 8, 8);
  BITMAP bm{};
  GetObjectA(mono, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  HDC screen = GetDC(nullptr);
  HBITMAP colour = CreateCompatibleBitmap(screen, 8, 8);
  GetObjectA(colour, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  EXPECT_EQ(SelectObject(screen, colour), nullptr);  // bitmaps go only into memory DCs
  ReleaseDC(nullptr, screen);

  // A new memory DC already holds a bitmap, so the previous object is non-null and has to be kept
  // for the way back.
  HGDIOBJ old = SelectObject(a, colour);
  EXPECT_NE(old, nullptr);
  EXPECT_EQ(SelectObject(b, colour), nullptr);  // already in a
  EXPECT_FALSE(DeleteObject(colour));           // selected: refused
  // Putting the old bitmap back returns colour and frees it from the DC. Only then does the
  // DeleteObject that was refused a moment ago succeed.
  EXPECT_EQ(SelectObject(a, old), colour);
  EXPECT_TRUE(DeleteObject(colour));
  // Deleting a stock object reports success but does nothing; the type query after it shows that
  // the brush is still there.
  EXPECT_TRUE(DeleteObject(GetStockObject(GRAY_BRUSH)));  // stock objects stay
  EXPECT_NE(GetObjectType(GetStockObject(GRAY_BRUSH)), 0u);
  EXPECT_TRUE(DeleteObject(mono));
  DeleteDC(a);
  DeleteDC(b);
}

TEST(GdiObjects, WindowDcsComeFromTheProvider) {
  // The provider functions capture nothing, so the window they are asked for and the surface they
  // draw on live in statics.
  static HWND asked = nullptr;
  static tsy::gdi::Surface surface(8, 8);
  // GetDC(w) calls the first function, whose surface DC carries w as its window; ReleaseDC calls
  // the second, which deletes that DC. This is why the handle is dead after the release and the
  // result is 1.
  tsy::gdi::SetWindowDCProvider({[](HWND w) -> HDC {
                                   asked = w;
                                   return tsy::gdi::CreateSurfaceDC(surface, POINT{0, 0}, {RECT{0, 0, 8, 8}}, w);
                                 },
                                 [](HWND, HDC dc) -> int { return DeleteDC(dc) ? 1 : 0; }});
  // An arbitrary value is enough, since the test only checks that it is passed through unchanged.
  HWND w = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
  HDC dc = GetDC(w);
  EXPECT_EQ(asked, w);
  tsy::gdi::DcInfo info;
  ASSERT_TRUE(tsy::gdi::QueryDC(dc, &info));
  EXPECT_EQ(info.window, w);
  EXPECT_EQ(ReleaseDC(w, dc), 1);
  EXPECT_FALSE(tsy::gdi::IsLiveDC(dc));
  // Removes the provider for later tests as well. Without one, GetDC for a window gives null.
  tsy::gdi::SetWindowDCProvider({nullptr, nullptr});
  EXPECT_EQ(GetDC(w), nullptr);
}

TEST(GdiRects, Arithmetic) {
  struct Case {
    RECT a, b;
    BOOL inter;
    RECT i;
    BOOL uni;
    RECT u;
  } cases[] = {
      {{0, 0, 10, 10}, {5, 5, 20, 20}, TRUE, {5, 5, 10, 10}, TRUE, {0, 0, 20, 20}},
      {{0, 0, 10, 10}, {10, 0, 20, 10}, FALSE, {0, 0, 0, 0}, TRUE, {0, 0, 20, 10}},  // touching only
      {{0, 0, 0, 5}, {1, 1, 3, 3}, FALSE, {0, 0, 0, 0}, TRUE, {1, 1, 3, 3}},         // an empty one is ignored
      {{0, 0, 0, 0}, {4, 4, 4, 9}, FALSE, {0, 0, 0, 0}, FALSE, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Filled with nines, so the all-zero results show that the functions write the output even
    // when they return FALSE.
    RECT r{9, 9, 9, 9};
    EXPECT_EQ(IntersectRect(&r, &c.a, &c.b), c.inter);
    EXPECT_TRUE(EqualRect(&r, &c.i));
    EXPECT_EQ(UnionRect(&r, &c.a, &c.b), c.uni);
    EXPECT_TRUE(EqualRect(&r, &c.u));
  }
  RECT r{0, 0, 10, 10};
  EXPECT_TRUE(PtInRect(&r, POINT{0, 0}));
  // The left and top edges belong to the rectangle, the right and bottom edges do not: x = 10 is
  // already outside 0 to 10.
  EXPECT_FALSE(PtInRect(&r, POINT{10, 5}));
  OffsetRect(&r, 3, -2);
  RECT want{3, -2, 13, 8};
  EXPECT_TRUE(EqualRect(&r, &want));
  RECT band{0, 0, 10, 4}, out;
  RECT full{0, 0, 10, 10};
  // The band spans the full width, so what remains is a single rectangle, rows 4 to 10.
  EXPECT_TRUE(SubtractRect(&out, &full, &band));
  RECT rest{0, 4, 10, 10};
  EXPECT_TRUE(EqualRect(&out, &rest));
  EXPECT_TRUE(IsRectEmpty(nullptr));
}

// Writes down what reaches the print job as text. The log belongs to the test and must outlive the
// job, because the destructor still adds its own entry.
struct RecordingJob : tsy::gdi::PrintJob {
  std::vector<std::string>* log;
  explicit RecordingJob(std::vector<std::string>* l) : log(l) {}
  ~RecordingJob() override { log->push_back("deleted"); }
  int StartDoc(const DOCINFOA& d) override {
    log->push_back(std::string("doc ") + d.lpszDocName);
    // An arbitrary job number; StartDocA has to hand back exactly this value.
    return 7;
  }
  int StartPage() override { return 1; }
  int EndPage() override { return 1; }
  int EndDoc() override { return 1; }
  int AbortDoc() override { return 1; }
  bool Reset(const DEVMODEA& m, tsy::gdi::DeviceCaps& caps) override {
    // The caps are changed in place through the reference, and GetDeviceCaps on the DC must then
    // report the swapped size.
    if (m.dmOrientation == DMORIENT_LANDSCAPE) std::swap(caps.horzRes, caps.vertRes);
    return true;
  }
  bool DrawImage(const RECT& dest, int w, int h, const uint32_t* pixels, int) override {
    // Records the destination edges, the source size and the first pixel in decimal, which is
    // enough to check placement, scaling and channel order.
    log->push_back("image " + std::to_string(dest.left) + "," + std::to_string(dest.top) + "," +
                   std::to_string(dest.right) + "," + std::to_string(dest.bottom) + " " + std::to_string(w) + "x" +
                   std::to_string(h) + " " + std::to_string(pixels[0]));
    return true;
  }
  bool Fill(const RECT&, COLORREF c) override {
    log->push_back("fill " + std::to_string(c));
    return true;
  }
};

TEST(GdiPrinter, JobControlAndDrawingReachTheJob) {
  std::vector<std::string> log;
  tsy::gdi::DeviceCaps caps;
  caps.technology = DT_RASPRINTER;
  caps.horzRes = 3600;
  caps.vertRes = 4800;
  // The DC takes ownership of the job, so DeleteDC below is what destroys it and puts "deleted" in
  // the log.
  HDC dc = tsy::gdi::CreatePrinterDC(caps, std::make_unique<RecordingJob>(&log));
  DEVMODEA mode{};
  mode.dmFields = DM_ORIENTATION;
  mode.dmOrientation = DMORIENT_LANDSCAPE;
  // A successful reset returns the same handle. Landscape swaps 3600 x 4800, so HORZRES becomes
  // 4800.
  EXPECT_EQ(ResetDCA(dc, &mode), dc);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 4800);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
  DOCINFOA doc{20, "Doc", nullptr, nullptr, 0};
  EXPECT_EQ(StartDocA(dc, &doc), 7);
  EXPECT_EQ(StartPage(dc), 1);
  Dib d = MakeInfo(2, 1, 24);
  uint8_t px[8] = {0x03, 0x02, 0x01, 0, 0, 0, 0, 0};
  // The job gets edges instead of sizes: 600 + 3600 = 4200 and 562 + 2475 = 3037. The first
  // pixel's bytes 3, 2, 1 are blue, green, red, so it arrives as 0x010203 = 66051. The call
  // returns 1 for the one source row.
  EXPECT_EQ(StretchDIBits(dc, 600, 562, 3600, 2475, 0, 0, 2, 1, px, d.info(), DIB_RGB_COLORS, SRCCOPY), 1);
  RECT r{0, 0, 5, 5};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(EndPage(dc), 1);
  EXPECT_EQ(EndDoc(dc), 1);
  EXPECT_TRUE(DeleteDC(dc));
  // StartPage, EndPage and EndDoc leave no entry, and white is 0xFFFFFF = 16777215.
  std::vector<std::string> want = {"doc Doc", "image 600,562,4200,3037 2x1 66051", "fill 16777215", "deleted"};
  EXPECT_EQ(log, want);
  // With the DC gone, the calls fail by return value and do not reach the destroyed job.
  EXPECT_EQ(StartPage(dc), SP_ERROR);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 0);
}

}  // namespace
