// The page printed by the off-screen buffer: a framed copy with rounded corners, stretched onto the printer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/OffScreenBufferView.h"
#include "support/RecordingPrintJob.h"
#include "win32.h"

namespace {

// A page whose every pixel is its own colour: red 0x80, green from y, blue from x (never black or white).
class PatternView : public COffScreenBufferView {
 public:
  void Render(const RECT* rect) override {
    CDIB* buffer = GetBuffer();
    RECT all;
    GetRect(&all);
    RECT r = rect ? *rect : all;
    ++renders;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        BYTE* p = buffer->GetPixelAddress(x, y);
        p[0] = static_cast<BYTE>(1 + x % 250);  // blue
        p[1] = static_cast<BYTE>(1 + y % 250);  // green
        p[2] = 0x80;                            // red
      }
    }
  }
  static uint32_t Expected(int x, int y) { return 0x800000u | (uint32_t(1 + y % 250) << 8) | uint32_t(1 + x % 250); }
  int renders = 0;
};

uint32_t BufferPixel(const COffScreenBufferView& view, int x, int y) {
  const BYTE* p = view.GetBuffer()->GetPixelAddress(x, y);
  return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

// True when (x, y) lies in a corner region of a w x h picture painted with this profile.
bool InCorner(int x, int y, int w, int h, const std::vector<int>& profile) {
  int row = std::min(y, h - 1 - y);
  int column = std::min(x, w - 1 - x);
  return row < static_cast<int>(profile.size()) && column < profile[row];
}

TEST(FramedCopy, FrameRoundedCornersAndThePageStretchedOntoThePrinter) {
  const int W = 844, H = 588;
  CDIB background(W, H);
  PatternView view;
  ASSERT_TRUE(view.CreateBuffer(nullptr, &background));

  Received received;
  tsy::gdi::DeviceCaps caps;
  caps.technology = DT_RASPRINTER;
  caps.horzRes = 3300;
  caps.vertRes = 2400;
  HDC dc = tsy::gdi::CreatePrinterDC(caps, std::make_unique<RecordingJob>(&received));
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(StartPage(dc), 0);
  view.DrawToPrinter(dc, RECT{412, 335, 2475, 1730});  // left, top, width, height
  DeleteDC(dc);

  EXPECT_EQ(view.renders, 1);  // the whole buffer is redrawn first
  ASSERT_EQ(received.images, 1);
  EXPECT_EQ(received.width, W + 4);
  EXPECT_EQ(received.height, H + 4);
  EXPECT_EQ(received.dest.left, 412);
  EXPECT_EQ(received.dest.top, 335);
  EXPECT_EQ(received.dest.right, 412 + 2475);
  EXPECT_EQ(received.dest.bottom, 335 + 1730);

  const std::vector<int> outer = {6, 4, 3, 2, 1, 1};
  const std::vector<int> inner = {7, 4, 3, 2, 1, 1, 1};
  int wrong = 0;
  for (int y = 0; y < H + 4; ++y) {
    for (int x = 0; x < W + 4; ++x) {
      uint32_t expected;
      bool onPage = x >= 2 && y >= 2 && x < W + 2 && y < H + 2;
      if (onPage) {
        // The page's own corners were blackened before the copy (and cover the frame's innermost corner).
        expected = InCorner(x - 2, y - 2, W, H, inner) ? 0x000000 : PatternView::Expected(x - 2, y - 2);
      } else if (InCorner(x, y, W + 4, H + 4, outer)) {
        expected = 0xFFFFFF;  // paper colour outside the rounded frame
      } else {
        expected = 0x000000;  // the two-pixel frame
      }
      if (received.At(x, y) != expected && ++wrong <= 10) {
        ADD_FAILURE() << "framed copy (" << x << ", " << y << ") is " << std::hex << received.At(x, y) << " instead of "
                      << expected;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  wrong = 0;

  // The buffer keeps its black corners until they are rendered again.
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      uint32_t expected = InCorner(x, y, W, H, inner) ? 0x000000 : PatternView::Expected(x, y);
      if (BufferPixel(view, x, y) != expected && ++wrong <= 10) {
        ADD_FAILURE() << "buffer (" << x << ", " << y << ") is " << std::hex << BufferPixel(view, x, y);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(FramedCopy, RoundCornersPaintsTheProfileInEachCornerInTheGivenByteOrder) {
  // A 10 x 8 picture, grey; the profile 3, 1 in bytes 1, 2, 3 (stored as passed: blue 1, green 2, red 3).
  CDIB picture(10, 8);
  std::memset(picture.GetBits(), 0x55, picture.GetImageSize());
  PatternView view;
  const BYTE colour[3] = {1, 2, 3};
  RECT r{0, 0, 10, 8};
  view.RoundCorners(&picture, r, colour, {3, 1});
  const char* expected[] = {"###....###", "#........#", "..........", "..........",
                            "..........", "..........", "#........#", "###....###"};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 10; ++x) {
      const BYTE* p = picture.GetPixelAddress(x, y);
      bool painted = p[0] == 1 && p[1] == 2 && p[2] == 3;
      bool untouched = p[0] == 0x55 && p[1] == 0x55 && p[2] == 0x55;
      EXPECT_TRUE(expected[y][x] == '#' ? painted : untouched) << x << ", " << y;
    }
  }
}

}  // namespace
