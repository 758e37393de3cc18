// Cursors, icons and bitmaps from embedded resources and from file bytes.
#include <cstring>

#include "Harness.h"
#include "resources/Resources.h"

using namespace harness;

namespace {

// Writes the low byte first, as these file formats need: 0x1234 becomes 34 12. The vector must
// already reach past the last byte written.
void Put16(std::vector<uint8_t>& v, size_t at, uint16_t x) {
  v[at] = static_cast<uint8_t>(x);
  v[at + 1] = static_cast<uint8_t>(x >> 8);
}
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

// A 2 x 2 cursor, 32 bits with alpha, hot spot (1, 0); the top-left pixel is opaque red.
std::vector<uint8_t> Cursor2x2() {
  // The parts are a 6-byte directory, a 16-byte entry, a 40-byte bitmap header, 2 * 2 * 4 = 16
  // bytes of pixels and a mask of two rows padded to 4 bytes: 86 in all.
  std::vector<uint8_t> v(6 + 16 + 40 + 16 + 8, 0);
  Put16(v, 2, 2);  // cursor
  Put16(v, 4, 1);
  v[6] = 2;
  v[7] = 2;
  Put16(v, 10, 1);  // hot spot x
  Put16(v, 12, 0);  // hot spot y
  Put32(v, 14, 40 + 16 + 8);
  // The image starts after directory and entry, 6 + 16 = 22. Its header fields follow from there,
  // with the width at 26 and the height at 30.
  Put32(v, 18, 22);
  Put32(v, 22, 40);
  Put32(v, 26, 2);
  // The height counts the colour rows and the mask rows together, 2 + 2.
  Put32(v, 30, 4);  // doubled height
  Put16(v, 34, 1);
  Put16(v, 36, 32);
  // Rows bottom-up: the second stored row is the top one.
  Put32(v, 62 + 8, 0xFFFF0000);
  // The pixels start at 62 = 22 + 40 and a row takes 8 bytes, so this is the top-right one: black
  // at half opacity.
  Put32(v, 62 + 12, 0x80000000);
  return v;
}

// A 2 x 2 24-bit bitmap file: top row red, blue; bottom row green, white.
std::vector<uint8_t> Bitmap2x2() {
  // A row is 2 * 3 = 6 bytes padded to 8, so two rows take 16 and the pixels start at 14 + 40 =
  // 54.
  std::vector<uint8_t> v(14 + 40 + 16, 0);
  v[0] = 'B';
  v[1] = 'M';
  Put32(v, 2, static_cast<uint32_t>(v.size()));
  Put32(v, 10, 54);
  Put32(v, 14, 40);
  Put32(v, 18, 2);
  Put32(v, 22, 2);
  Put16(v, 26, 1);
  Put16(v, 28, 24);
  const uint8_t rows[16] = {0, 255, 0, 255, 255, 255, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0};  // BGR, padded
  std::memcpy(v.data() + 54, rows, 16);
  return v;
}

TEST_F(UserTest, ResourcesLoadByNameWhateverTheCase) {
  // The table hands these bytes over by pointer. Static storage keeps them valid even when a
  // failing ASSERT leaves the test early.
  static std::vector<uint8_t> cur = Cursor2x2();
  static std::vector<uint8_t> bmp = Bitmap2x2();
  static const tsy::res::Entry entries[] = {{"ArrowCursor", "CURSOR", cur.data(), cur.size()},
                                            {"YESButtonUp", "BITMAP", bmp.data(), bmp.size()}};
  tsy::res::Register(entries, 2);

  HCURSOR c = static_cast<HCURSOR>(LoadImageA(nullptr, "arrowcursor", IMAGE_CURSOR, 0, 0, 0));
  ASSERT_TRUE(c);
  const tsy::user::CursorImage* image = tsy::user::CursorPicture(c);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 2);
  EXPECT_EQ(image->hotX, 1);
  EXPECT_EQ(image->hotY, 0);
  EXPECT_EQ(image->pixels[0], 0xFFFF0000u);
  EXPECT_EQ(SetCursor(c), nullptr);
  EXPECT_EQ(GetCursor(), c);
  EXPECT_FALSE(DestroyCursor(c)) << "the current cursor stays";
  SetCursor(nullptr);
  // Works once the cursor is no longer current. The second call fails because the handle is gone.
  EXPECT_TRUE(DestroyCursor(c));
  EXPECT_FALSE(DestroyCursor(c));

  HBITMAP b = static_cast<HBITMAP>(LoadImageA(nullptr, "yesbuttonup", IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
  ASSERT_TRUE(b);
  BITMAP info;
  ASSERT_EQ(GetObjectA(b, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 2);
  EXPECT_EQ(info.bmHeight, 2);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, b);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0, 255, 0));
  // The bitmap has to be out of the DC before it can be deleted.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(b);

  // Cleared so that the code checked below can only come from the failing load.
  SetLastError(0);
  EXPECT_EQ(LoadImageA(nullptr, "NoSuchBitmap", IMAGE_BITMAP, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(LoadIconA(nullptr, "ArrowCursor"), nullptr) << "a cursor is not an icon";
  tsy::res::Unregister(entries);
}

TEST_F(UserTest, DamagedCursorAndBitmapBytesAreRefused) {
  std::vector<uint8_t> cur = Cursor2x2();
  std::vector<uint8_t> bmp = Bitmap2x2();
  // Tries every shorter length from 0 to 85, so a cut inside each header and inside the pixels is
  // covered.
  for (size_t n = 0; n < cur.size(); ++n)
    EXPECT_EQ(tsy::user::CreateCursorFromFile(cur.data(), n, false), nullptr) << "cut at " << n;
  std::vector<uint8_t> huge = cur;
  // The header now claims far more pixels than the bytes hold.
  Put32(huge, 26, 100000);  // width
  EXPECT_EQ(tsy::user::CreateCursorFromFile(huge.data(), huge.size(), false), nullptr);
  // One byte short, 69 of 70, which is enough for a refusal.
  static std::vector<uint8_t> cut(bmp.begin(), bmp.end() - 1);
  static const tsy::res::Entry entries[] = {{"Cut", "BITMAP", cut.data(), cut.size()}};
  tsy::res::Register(entries, 1);
  EXPECT_EQ(LoadImageA(nullptr, "Cut", IMAGE_BITMAP, 0, 0, 0), nullptr);
  tsy::res::Unregister(entries);
}

}  // namespace
