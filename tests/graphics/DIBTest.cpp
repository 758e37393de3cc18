// Bitmap data files, pixel addressing, colour keys and blits.
#include <cstring>

#include "GraphicsFixture.h"
#include "graphics/DIB.h"
#include "graphics/DIBSection.h"
#include "persistence/FileManager.h"

namespace {

// Pixel (x, y) of a test picture: distinct, never magenta.
uint32_t Pattern(int x, int y) { return 0x010000u * (x + 1) + 0x000100u * (y + 1) + 0x20; }

class DIBTest : public GraphicsTest {};

TEST_F(DIBTest, StrideAndAddressing) {
  // A row takes three bytes per pixel, rounded up to a multiple of four: width 5 needs 15 bytes
  // and gets 16, while width 4 needs exactly 12.
  for (auto [w, stride] : {std::pair{1, 4}, {2, 8}, {4, 12}, {5, 16}}) {
    CDIB dib(w, 3);
    EXPECT_EQ(dib.GetStride(), stride) << w;
    EXPECT_EQ(dib.GetImageSize(), static_cast<DWORD>(stride * 3));
    // Top-left is the first pixel of the last stored row.
    EXPECT_EQ(dib.GetPixelAddress(0, 0), dib.GetBits() + 2 * stride);
    // Mirrored columns count from the right edge, so column 0 is the last pixel of the same row:
    // 12 bytes in for width 5.
    EXPECT_EQ(dib.GetPixelAddressMirrored(0, 0), dib.GetBits() + 2 * stride + (w - 1) * 3);
  }
  CDIB dib(5, 4);
  // Starts non-zero, so the check below proves that a failed GetPixel sets the colour to 0 and
  // does not leave it alone.
  COLORREF c = 1;
  EXPECT_FALSE(dib.GetPixel(5, 0, c));
  EXPECT_EQ(c, 0u);
  EXPECT_FALSE(dib.GetPixel(0, 4, c));
  EXPECT_FALSE(dib.GetPixelMirrored(-1, 0, c));
  EXPECT_EQ(dib.GetPixelAddress(-1, 0), nullptr);
  EXPECT_TRUE(Logged("Out of range pixel coords"));
}

TEST_F(DIBTest, LoadReadsColourValuesFromTheTopLeft) {
  WritePicture("\\data005\\pic.dat", 5, 3, Pattern);
  // The size differs from the file's on purpose: Load has to replace the 32 x 32 picture with one
  // of 5 x 3.
  CDIB dib(32, 32);
  ASSERT_TRUE(dib.Load("\\data005\\pic.dat"));
  EXPECT_EQ(dib.GetWidth(), 5);
  EXPECT_EQ(dib.GetHeight(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      COLORREF c;
      ASSERT_TRUE(dib.GetPixel(x, y, c));
      EXPECT_EQ(c, Pattern(x, y));
      ASSERT_TRUE(dib.GetPixelMirrored(x, y, c));
      // In a picture five wide, mirrored column 0 is column 4 and column 2 is itself.
      EXPECT_EQ(c, Pattern(4 - x, y));
    }
  // Stored bytes FF 00 FF are the colour value 0x00FF00FF.
  WritePicture("\\data005\\magenta.dat", 1, 1, [](int, int) { return 0x00FF00FFu; });
  ASSERT_TRUE(dib.Load("\\data005\\magenta.dat"));
  const BYTE* p = dib.GetPixelAddress(0, 0);
  EXPECT_EQ(p[0], 0xFF);
  EXPECT_EQ(p[1], 0x00);
  EXPECT_EQ(p[2], 0xFF);
}

TEST_F(DIBTest, LoadRefusesFilesThatCannotBeRightAndKeepsThePicture) {
  struct Case {
    const char* what;
    std::function<void(BitmapFile&)> change;
    size_t cut;  // bytes dropped from the end
  } cases[] = {
      {"usual bitmap type", [](BitmapFile& f) { f.signature = "BM"; }, 0},
      {"zero width", [](BitmapFile& f) { f.width = 0; }, 0},
      {"8-bit pixels",
       [](BitmapFile& f) {
         f.bitCount = 8;
         f.palette.assign(256, 0);
       },
       0},
      {"pixels end early", [](BitmapFile&) {}, 5},
      {"header only", [](BitmapFile&) {}, 4 * 4 * 3 + 40},
      {"empty file", [](BitmapFile&) {}, 100000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BitmapFile f;
    f.width = 4;
    f.height = 4;
    f.pixel = Pattern;
    c.change(f);
    std::string bytes = f.Bytes();
    // Cutting more than there is leaves an empty file. For the header-only case the cut is 88
    // bytes, 48 of pixels (four rows of 12) and the 40-byte info header, so just the 14-byte file
    // header remains.
    bytes.resize(bytes.size() > c.cut ? bytes.size() - c.cut : 0);
    WriteBytes(InBase("data005/bad.dat"), bytes);
    ClearLog();
    CDIB dib(2, 2);
    // Comparing the address as well as the width shows that a refused Load keeps the very same
    // pixel buffer, not a new one of equal size.
    BYTE* before = dib.GetBits();
    EXPECT_FALSE(dib.Load("\\data005\\bad.dat"));
    EXPECT_EQ(dib.GetWidth(), 2);
    EXPECT_EQ(dib.GetBits(), before);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"Not a bitmap file", "Failed to load file"}));
  }
  // A header claiming more pixels than the file holds: width and height patched to huge values.
  std::string bytes = BitmapFile{}.Bytes();
  // Offsets 18 and 22 hold width and height in the info header. Their product does not fit in 32
  // bits, so a size worked out in 32 bits could wrap to something that seems to fit the file.
  std::memcpy(&bytes[18], Long(0x7FFFFFF0).data(), 4);
  std::memcpy(&bytes[22], Long(0x7FFFFFF0).data(), 4);
  WriteBytes(InBase("data005/huge.dat"), bytes);
  CDIB dib(2, 2);
  EXPECT_FALSE(dib.Load("\\data005\\huge.dat"));
  ClearLog();
  // A file that cannot be opened logs its own single line, unlike one that opens and is refused.
  EXPECT_FALSE(dib.Load("\\data005\\missing.dat"));
  EXPECT_EQ(LogLines(), std::vector<std::string>{"Failed to open file"});
}

TEST_F(DIBTest, KeyedMirroredAndClippedBlits) {
  const COLORREF kMagenta = 0x00FF00FF;
  // One pixel has the key colour and one is black. The black one shows that 0 is copied like any
  // other colour and not taken for transparent.
  WritePicture("\\data005\\src.dat", 3, 2, [](int x, int y) {
    return (x == 1 && y == 0) ? 0x00FF00FFu : (x == 2 && y == 1) ? 0u : Pattern(x, y);
  });
  CDIB src(1, 1);
  ASSERT_TRUE(src.Load("\\data005\\src.dat"));
  auto fresh = [] {
    auto d = std::make_unique<CDIB>(3, 2);
    // Every untouched pixel reads back as 0x555555. The source never has that colour, since its
    // low bytes are 0x20, 0xFF or 0, so skipped and copied pixels cannot be confused.
    std::memset(d->GetBits(), 0x55, d->GetImageSize());
    return d;
  };
  const COLORREF kOld = 0x555555;
  COLORREF c;
  struct Case {
    const char* what;
    bool mirrored;
    COLORREF key;
    // expected colour at (x, y) of the 3 x 2 destination
    std::function<COLORREF(int, int)> want;
  } cases[] = {
      {"magenta key skips magenta", false, kMagenta,
       [&](int x, int y) { return (x == 1 && y == 0)   ? kOld
                                  : (x == 2 && y == 1) ? 0
                                                       : Pattern(x, y); }},
      {"no key copies black and magenta", false, COLOUR_KEY_NONE,
       [&](int x, int y) { return (x == 1 && y == 0)   ? kMagenta
                                  : (x == 2 && y == 1) ? 0
                                                       : Pattern(x, y); }},
      {"mirror of the whole picture", true, COLOUR_KEY_NONE,
       [&](int x, int y) {
         // Destination column x shows source column 2 - x: the magenta pixel of column 1 stays in
         // the middle, and the black one of column 2 lands in column 0.
         int sx = 2 - x;
         return (sx == 1 && y == 0) ? kMagenta : (sx == 2 && y == 1) ? 0 : Pattern(sx, y);
       }},
      {"mirror with the key", true, kMagenta,
       [&](int x, int y) {
         int sx = 2 - x;
         return (sx == 1 && y == 0) ? kOld : (sx == 2 && y == 1) ? 0 : Pattern(sx, y);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto dst = fresh();
    if (k.mirrored)
      src.BlitMirrored(dst.get(), 0, 0, 3, 2, 0, 0, k.key);
    else
      src.Blit(dst.get(), 0, 0, 3, 2, 0, 0, k.key);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        ASSERT_TRUE(dst->GetPixel(x, y, c));
        EXPECT_EQ(c, k.want(x, y)) << x << "," << y;
      }
  }
  // Rectangles reaching outside either picture are clipped to both; the rest of the copy still lands.
  auto dst = fresh();
  // From (1, 1) the 3 x 2 destination has room for 2 x 1 pixels, so the 100 x 100 request shrinks
  // to that. The source still starts at (0, 0), and pixel (0, 0) of the destination keeps its old
  // colour.
  src.Blit(dst.get(), 1, 1, 100, 100, 0, 0, COLOUR_KEY_NONE);
  dst->GetPixel(1, 1, c);
  EXPECT_EQ(c, Pattern(0, 0));
  dst->GetPixel(0, 0, c);
  EXPECT_EQ(c, kOld);
  // Clipping has to move both start columns by the same amount: dropping column -1 on both sides
  // pairs destination 0 with source 0.
  src.Blit(dst.get(), -1, 0, 3, 1, -1, 0, COLOUR_KEY_NONE);  // source column -1 does not exist
  dst->GetPixel(0, 0, c);
  EXPECT_EQ(c, Pattern(0, 0));
  // Sums such as INT32_MAX + INT32_MAX overflow an int, negative sizes hold no pixels, and source
  // (2, 1) has a single pixel left. No colours are compared; the calls only have to return without
  // a crash or a sanitizer report.
  for (auto [dx, dy, w, h, sx, sy] : {std::tuple{INT32_MAX, 0, INT32_MAX, 1, 0, 0},
                                      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, 5},
                                      {0, 0, -5, -5, 0, 0},
                                      {0, 0, 3, 2, 2, 1}}) {
    src.Blit(dst.get(), dx, dy, w, h, sx, sy, kMagenta);
    src.BlitMirrored(dst.get(), dx, dy, w, h, sx, sy, kMagenta);
  }
  // A null destination must be tolerated.
  src.Blit(nullptr, 0, 0, 3, 2, 0, 0, kMagenta);
}

TEST_F(DIBTest, WideKeyedBlitMatchesPixelByPixel) {
  // Wide enough for the block copy of sixteen pixels, with key pixels scattered and in runs.
  const int w = 53, h = 7;
  // Values 0 to 3 give the key and 4 gives a colour one off it, which a loose comparison would
  // drop by mistake. In row 0 the key falls on columns 0, 2, 5 and 8 and the near miss on 10,
  // repeating every 11 columns.
  auto colour = [](int x, int y) -> uint32_t {
    int v = (x * 7 + y * 13) % 11;
    return v < 4 ? 0x00FF00FFu : v == 4 ? 0x00FF00FEu : Pattern(x, y);
  };
  WritePicture("\\data005\\wide.dat", w, h, colour);
  CDIB src(1, 1);
  ASSERT_TRUE(src.Load("\\data005\\wide.dat"));
  // Pixels of its own (runs found once) and borrowed pixels (compared as they are copied).
  CDIB borrowed(1, 1);
  // Both pictures now share one set of pixels, so the same expectation holds for either. src is
  // declared first and therefore outlives the borrower.
  ASSERT_TRUE(borrowed.Attach(src.GetInfo(), src.GetBits()));
  // Odd offsets blit from the borrowed pixels and even ones from the picture's own. Offset 100
  // lies past the width of 53 and makes the requested width -47, so nothing may be copied.
  for (int sx : {0, 1, 5, 17, 100}) {
    const CDIB& from = sx % 2 ? borrowed : src;
    // Four columns wider than the source: with the copy placed at column 3, three columns on the
    // left and at least one on the right must keep the fill.
    CDIB dst(w + 4, h);
    std::memset(dst.GetBits(), 0x33, dst.GetImageSize());
    from.Blit(&dst, 3, 0, w - sx, h, sx, 0, 0x00FF00FF);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w + 4; ++x) {
        COLORREF got, want = 0x333333;
        // The source column shown at destination column x: with sx 5, column 10 shows source
        // column 12.
        int at = x - 3 + sx;
        if (x >= 3 && sx < w && at < w && colour(at, y) != 0x00FF00FFu) want = colour(at, y);
        dst.GetPixel(x, y, got);
        ASSERT_EQ(got, want) << sx << ": " << x << "," << y;
      }
  }
}

TEST_F(DIBTest, KeyedBlitSeesPixelsChangedSinceTheLastBlit) {
  CDIB src(20, 2), dst(20, 2);
  std::memset(src.GetBits(), 0xFF, src.GetImageSize());
  for (int x = 0; x < 20; x += 2) src.GetPixelAddress(x, 0)[1] = 0;  // magenta every other pixel
  std::memset(dst.GetBits(), 0, dst.GetImageSize());
  src.Blit(&dst, 0, 0, 20, 2, 0, 0, 0x00FF00FF);
  COLORREF c;
  dst.GetPixel(0, 0, c);
  EXPECT_EQ(c, 0u);
  // Written straight through the address, with no call that tells the picture about it. The second
  // blit must still copy this pixel, although the first one skipped it as key.
  std::memset(src.GetPixelAddress(0, 0), 0x11, 3);  // no longer the key
  src.Blit(&dst, 0, 0, 20, 2, 0, 0, 0x00FF00FF);
  dst.GetPixel(0, 0, c);
  EXPECT_EQ(c, 0x111111u);
  // Cleared so that colours left by the earlier blits cannot pass for the result of this one.
  std::memset(dst.GetBits(), 0, dst.GetImageSize());
  src.Blit(&dst, 0, 0, 20, 2, 0, 0, 0x00FFFFFF);  // another key: white is now transparent
  dst.GetPixel(1, 0, c);
  EXPECT_EQ(c, 0u);
  dst.GetPixel(2, 0, c);
  EXPECT_EQ(c, 0x00FF00FFu);
}

TEST_F(DIBTest, AttachBorrowsPixels) {
  CDIB owner(4, 2);
  CDIB dib(1, 1);
  // Either pointer being null makes Attach refuse; both are needed, the info for the size and the
  // bits for the pixels.
  EXPECT_FALSE(dib.Attach(nullptr, owner.GetBits()));
  EXPECT_FALSE(dib.Attach(owner.GetInfo(), nullptr));
  ASSERT_TRUE(dib.Attach(owner.GetInfo(), owner.GetBits()));
  EXPECT_EQ(dib.GetWidth(), 4);
  // The same address, not equal contents, shows that the pixels are borrowed and not copied.
  EXPECT_EQ(dib.GetBits(), owner.GetBits());
}  // dib must not free the owner's pixels: ASan reports a double free otherwise

class DIBSectionTest : public GraphicsTest {
 protected:
  // Writes the bytes to a file and reads them into the shared section, returning what ReadSection
  // says. A failed Open is reported as a test failure of its own, so it is not mistaken for a
  // refused bitmap.
  bool Read(const std::string& bytes) {
    WriteBytes(InBase("data005/sec.dat"), bytes);
    CFileManager file(true);
    EXPECT_TRUE(file.Open("\\data005\\sec.dat"));
    bool ok = section.ReadSection(file, nullptr);
    file.Close();
    return ok;
  }
  CDIBSection section;
};

TEST_F(DIBSectionTest, ReadsAndRefuses) {
  struct Case {
    const char* what;
    std::function<void(BitmapFile&)> change;
    size_t cut;
    bool ok;
    // The log line a refused file must produce; null where the read succeeds and no line is looked
    // for.
    const char* line;
  } cases[] = {
      {"24-bit", [](BitmapFile&) {}, 0, true, nullptr},
      {"8-bit with 256 colours",
       [](BitmapFile& f) {
         f.bitCount = 8;
         f.palette.assign(256, 0x123456);
       },
       0, true, nullptr},
      {"usual bitmap type", [](BitmapFile& f) { f.signature = "BM"; }, 0, false,
       "CDIBSection::ReadSection: Not the correct file type."},
      {"run-length", [](BitmapFile& f) { f.compression = 1; }, 0, false,
       "CDIBSection::ReadSection: Not an uncompressed format."},
      {"OS/2 header size", [](BitmapFile& f) { f.headerSize = 64; }, 0, false,
       "CDIBSection::ComputeMetrics: Not a valid Windows bitmap -- probably an OS/2 bitmap"},
      {"8-bit with a short table",
       [](BitmapFile& f) {
         f.bitCount = 8;
         f.palette.assign(16, 0);
       },
       0, false, "CDIBSection::ReadSection: BITMAPINFOHEADER size problem."},
      {"pixels end early", [](BitmapFile&) {}, 3, false, "CDIBSection::ReadSection: BITMAPINFOHEADER size problem."},
      {"short file header", [](BitmapFile&) {}, 100000, false, "CDIBSection::ReadSection: Bad file read."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BitmapFile f;
    f.width = 6;
    f.height = 3;
    f.pixel = [](int x, int) { return static_cast<uint32_t>(x); };
    c.change(f);
    std::string bytes = f.Bytes();
    bytes.resize(bytes.size() > c.cut ? bytes.size() - c.cut : 0);
    ClearLog();
    EXPECT_EQ(Read(bytes), c.ok);
    // The section is reused from case to case, so a refused read must also drop the picture an
    // earlier case loaded: the third case follows two that succeed and still has to end with no
    // section.
    EXPECT_EQ(section.GetSection() != nullptr, c.ok);
    if (c.line) {
      EXPECT_TRUE(Logged(c.line)) << c.line;
    }
    if (c.ok) {
      EXPECT_EQ(section.GetWidth(), 6);
      // Rows are rounded up to whole 32-bit words: six pixels of 24 bits take 144 bits, five words
      // or 20 bytes, so three rows make 60. With 8 bits a row takes two words, and the total is
      // 24.
      EXPECT_EQ(section.GetImageSize(), static_cast<DWORD>((6 * f.bitCount + 31) / 32 * 4 * 3));
    }
  }
}

TEST_F(DIBSectionTest, DrawCopiesTheSourceRectangle) {
  BitmapFile f;
  f.width = 64;
  f.height = 64;
  // Each pixel gets its own value, and none is white because the top byte stays 0. That lets the
  // count below treat every pixel that is not white as copied.
  f.pixel = [](int x, int y) { return static_cast<uint32_t>(x * 256 + y); };
  ASSERT_TRUE(Read(f.Bytes()));
  HDC screen = GetDC(nullptr);
  RECT all{0, 0, 200, 200};
  // A white ground makes whatever Draw touches stand out, inside the target rectangle or outside
  // it.
  FillRect(screen, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // Left, top, width and height, not a right and bottom edge: 30 x 40 pixels are expected on the
  // screen.
  TileRect source{10, 20, 30, 40};
  EXPECT_TRUE(section.Draw(screen, POINT{100, 100}, &source));
  int copied = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) copied += GetPixel(screen, x, y) != RGB(255, 255, 255);
  EXPECT_EQ(copied, 30 * 40);
  // Pixel (10, 20) of the picture, colour value 10 * 256 + 20 (red 20, green 10).
  EXPECT_EQ(GetPixel(screen, 100, 100), RGB(20, 10, 0));
  // Draw leaves this stretch mode set on the device context it was given.
  EXPECT_EQ(GetStretchBltMode(screen), COLORONCOLOR);
  ReleaseDC(nullptr, screen);
  // Once the picture is freed, Draw must return false and log the reason.
  section.Free();
  ClearLog();
  EXPECT_FALSE(section.Draw(screen, POINT{0, 0}, nullptr));
  EXPECT_TRUE(Logged("CDIBSection::Draw: No image to draw."));
}

}  // namespace
