// Where the SDL backend puts the 1024 x 768 screen in a drawable, and how pointer positions map back.
#include <gtest/gtest.h>

#include "backend/sdl/SdlBackend.h"

namespace {

using tsy::backend::sdl::ComputeLayout;
using tsy::backend::sdl::MapToScreen;

TEST(SdlLayout, FitsWithBarsAndKeepsWholeScalesSharp) {
  struct Case {
    int ow, oh;
    int x, y, w, h;
    bool integer;
  };
  const Case cases[] = {
      {1024, 768, 0, 0, 1024, 768, true},       // as it is
      {2048, 1536, 0, 0, 2048, 1536, true},     // a high-density window: twice, sharp
      {2100, 1600, 26, 32, 2048, 1536, true},   // a whole scale that fills 98 %: taken
      {1280, 1024, 0, 32, 1280, 960, false},    // 1.25: bars above and below
      {1920, 1080, 240, 0, 1440, 1080, false},  // bars left and right
      {800, 600, 0, 0, 800, 600, false},        // smaller than the screen
  };
  for (const Case& c : cases) {
    auto l = ComputeLayout(c.ow, c.oh);
    EXPECT_EQ(l.x, c.x) << c.ow << "x" << c.oh;
    EXPECT_EQ(l.y, c.y) << c.ow << "x" << c.oh;
    EXPECT_EQ(l.width, c.w) << c.ow << "x" << c.oh;
    EXPECT_EQ(l.height, c.h) << c.ow << "x" << c.oh;
    EXPECT_EQ(l.integerScale, c.integer) << c.ow << "x" << c.oh;
  }
}

TEST(SdlLayout, ABoxShownAloneFillsItsWindow) {
  const RECT box{289, 330, 735, 437};  // 446 x 107, centred on the screen
  struct Case {
    int ow, oh;
    int x, y, w, h;
    int pointX, pointY;  // where the drawable's first pixel lands on the screen
  };
  const Case cases[] = {
      {446, 107, -289, -330, 1024, 768, 289, 330},   // the window's own size
      {892, 214, -578, -660, 2048, 1536, 289, 330},  // a high-density window
  };
  for (const Case& c : cases) {
    auto l = ComputeLayout(c.ow, c.oh, box);
    EXPECT_EQ(l.x, c.x) << c.ow;
    EXPECT_EQ(l.y, c.y) << c.ow;
    EXPECT_EQ(l.width, c.w) << c.ow;
    EXPECT_EQ(l.height, c.h) << c.ow;
    EXPECT_TRUE(l.integerScale) << c.ow;
    int x, y;
    MapToScreen(l, 0.5, 0.5, &x, &y);
    EXPECT_EQ(x, c.pointX) << c.ow;
    EXPECT_EQ(y, c.pointY) << c.ow;
  }
}

TEST(SdlLayout, PointerMapsBackAndIsClampedInTheBars) {
  auto l = ComputeLayout(1280, 1024);
  struct Case {
    double px, py;
    int x, y;
  };
  const Case cases[] = {
      {640.5, 512.5, 512, 384},  // centre
      {0.5, 0.5, 0, 0},          // in the bar above the picture
      {0.5, 32.5, 0, 0},         // the picture's first pixel
      {1279.5, 1023.5, 1023, 767},
      {1279.5, 991.5, 1023, 767},  // the picture's last row
      {-50, 2000, 0, 767},
  };
  for (const Case& c : cases) {
    int x, y;
    MapToScreen(l, c.px, c.py, &x, &y);
    EXPECT_EQ(x, c.x) << c.px << "," << c.py;
    EXPECT_EQ(y, c.y) << c.px << "," << c.py;
  }
}

}  // namespace
