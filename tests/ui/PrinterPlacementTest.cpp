// Where the framed page goes on the sheet.
#include <gtest/gtest.h>

#include "ui/Printer.h"

namespace {

TEST(PrintPlacement, ThreeQuartersOfTheWidthCentredInThePictureProportions) {
  struct Case {
    const char* what;
    int sheetWidth, sheetHeight;
    LONG sourceWidth, sourceHeight;
    RECT expected;  // left, top, width, height
  };
  const Case cases[] = {
      {"landscape sheet of 4800 x 3600, page 1020 x 700 plus frame", 4800, 3600, 1024, 704, {600, 562, 3600, 2475}},
      {"A4 landscape at 300 dpi with quarter-inch margins", 3358, 2330, 1024, 704, {420, 299, 2518, 1731}},
      {"A4 portrait: the same rule on the portrait area", 2330, 3358, 1024, 704, {291, 1078, 1747, 1201}},
      {"Letter landscape without margins", 3300, 2550, 848, 592, {412, 411, 2475, 1727}},
      // Odd leftovers: the left edge is a shift, the top a division truncated toward zero.
      {"odd widths", 1001, 801, 100, 50, {125, 213, 750, 375}},
      {"a sheet too low for the picture gives a negative top", 4000, 1000, 1024, 704, {500, -531, 3000, 2062}},
      {"no sheet at all", 0, 0, 1024, 704, {0, 0, 0, 0}},
      {"no picture width", 4800, 3600, 0, 704, {600, 1800, 3600, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RECT r{0, 0, c.sourceWidth, c.sourceHeight};
    CPrinter::PlaceOnSheet(&r, c.sheetWidth, c.sheetHeight);
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
  }
}

}  // namespace
