// The print command's printer: dialog, framed page on the sheet, log lines; printing as "Save as PDF".
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "user/UserInternal.h"
#include "support/PrintTestSupport.h"
#include "app/Assert.h"
#include "graphics/AnimView.h"
#include "tsy_events.h"
#include "tsy_test.h"
#include "ui/Printer.h"
#include "win32.h"
#include "support/TempDir.h"

namespace {

// No print server: the default destination is "Save as PDF"; A4 paper.
const bool kSetting = (setenv("CUPS_SERVER", "/nonexistent/tessaly-no-cupsd.sock", 1), setenv("LC_ALL", "C", 1), true);

std::vector<std::string> g_events;
void Record(const std::string& line) { g_events.push_back(line); }

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcA(hwnd, msg, wp, lp); }

// Gives each test its own folder for the log and the saved PDF, an owner window and a plain green
// page in the global view. The tests queue the keys first, then construct a CPrinter, whose
// constructor shows the dialog and prints, and finally inspect the log, the folder, the events and
// the rendered PDF.
class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder("tessaly-print");
    ASSERT_FALSE(folder_.empty());
    documents_ = folder_ + "/documents";
    ASSERT_EQ(mkdir(documents_.c_str(), 0755), 0);
    ASSERT_EQ(chdir(folder_.c_str()), 0);  // log.txt goes here
    // Held by pointer because the folder's path is known only now, and so that TearDown can
    // restore the variable at a chosen moment.
    env_ = std::make_unique<ScopedEnv>("XDG_DOCUMENTS_DIR", documents_.c_str());
    g_nLogging = 1;
    g_events.clear();
    tsy::SetEventSink(Record);

    tsy::user::ResetForTests();
    WNDCLASSA wc;
    std::memset(&wc, 0, sizeof(wc));
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = "PrinterTestOwner";
    RegisterClassA(&wc);
    owner_ = CreateWindowExA(0, "PrinterTestOwner", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(owner_, nullptr);

    // The page: 1020 x 700 of light green (no document is linked, so rendering leaves it as it is).
    CDIB background(1020, 700);
    ASSERT_TRUE(g_AnimView.NewBackground(owner_, &background));
    CDIB* buffer = g_AnimView.GetBuffer();
    for (int y = 0; y < 700; ++y) {
      for (int x = 0; x < 1020; ++x) {
        BYTE* p = buffer->GetPixelAddress(x, y);
        // The first and third bytes are equal, so the colour reads as 0x40E040 whichever channel
        // order the buffer uses.
        p[0] = 0x40;
        p[1] = 0xE0;
        p[2] = 0x40;
      }
    }
  }
  void TearDown() override {
    tsy::SetEventSink(nullptr);
    g_nLogging = 0;
    DestroyWindow(owner_);
    env_.reset();
    // Leaves the test folder before it is deleted. The removals then go from the innermost folder
    // outwards, since RemoveFolder does not descend.
    if (chdir("/") != 0) ADD_FAILURE();
    RemoveFolder(documents_ + "/Tessaly 5");
    RemoveFolder(documents_);
    RemoveFolder(folder_);
  }

  // Queues a press and a release for each key. This has to happen before the printer is
  // constructed, because the test gets no control back while the dialog is open.
  static void Keys(const std::vector<UINT>& keys) {
    for (UINT key : keys) {
      tsy::user::PostKey(key, true);
      tsy::user::PostKey(key, false);
    }
  }

  // The log without its time stamps.
  std::vector<std::string> Log() {
    std::vector<std::string> lines;
    std::ifstream in(folder_ + "/log.txt");
    std::string line;
    while (std::getline(in, line)) {
      // Keeps what follows the first tab; a line without a tab is left out.
      size_t tab = line.find('\t');
      if (tab != std::string::npos) lines.push_back(line.substr(tab + 1));
    }
    return lines;
  }

  std::string folder_;
  std::string documents_;
  std::unique_ptr<ScopedEnv> env_;
  HWND owner_ = nullptr;
};

struct Box {
  // -1 means nothing found yet, and a page without ink keeps it on all four sides.
  int left = -1, top = -1, right = -1, bottom = -1;  // inclusive
};

// The smallest box holding every pixel that is not paper white.
Box InkBox(const Raster& page) {
  Box box;
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      // Allows 24 levels per channel, so slightly off-white pixels still count as paper.
      if (Near(page.At(x, y), 0xFFFFFF, 24)) continue;
      if (box.left < 0 || x < box.left) box.left = x;
      if (box.right < 0 || x > box.right) box.right = x;
      // Rows are scanned from the top, so the first row with ink is the top edge and each later
      // one moves the bottom. The columns need real comparisons because every row starts again at
      // the left.
      if (box.top < 0) box.top = y;
      box.bottom = y;
    }
  }
  return box;
}

// Every channel may be at most 90, which the page's green of 0xE0 (224) exceeds.
bool Dark(uint32_t rgb) { return Near(rgb, 0x000000, 90); }

TEST_F(PrinterTest, PrintsTheFramedPageCentredAtThreeQuartersOfALandscapeSheet) {
  Keys({VK_RETURN});
  { CPrinter printer(owner_, "Mosswick: Printing"); }

  // The right and bottom of rcDraw hold a width and a height. On a 3508 x 2480 sheet the width is
  // three quarters, 2631, and the left edge is half of the remaining 877, 438. The framed picture
  // is 1024 x 704, so the height is 704 * 2631 / 1024 = 1808 and the top is (2480 - 1808) / 2 =
  // 336.
  EXPECT_EQ(Log(),
            (std::vector<std::string>{"CPrinter::CPrinter: Printer Dialog", "rcDIB.left 0 top 0 right 1020 bottom 700",
                                      "rcDraw->left 438 top 336 right 2631 bottom 1808",
                                      "COffScreenBufferView::DrawToPrinter: Using StretchDIBits to draw"}));
  ASSERT_EQ(ListFolder(documents_ + "/Tessaly 5"), std::vector<std::string>{"Tessaly5-page-1.pdf"});
  std::string file = documents_ + "/Tessaly 5/Tessaly5-page-1.pdf";
  EXPECT_EQ(g_events, std::vector<std::string>{"print " + file});
  ASSERT_FALSE(tsy::test::MessageBoxes().empty());
  EXPECT_EQ(tsy::test::MessageBoxes().back().text, "The page was saved as " + file);

  auto info = PdfInfo(file);
  EXPECT_EQ(info["Pages"], "1");
  EXPECT_EQ(info["Title"], "Mosswick: Printing");
  double w = 0, h = 0;
  ASSERT_EQ(std::sscanf(info["Page size"].c_str(), "%lf x %lf", &w, &h), 2);
  EXPECT_NEAR(w, 842, 1);  // A4, landscape
  EXPECT_NEAR(h, 595, 1);

  // At 150 dpi the sheet is 1754 x 1240 and the framed page covers (219, 168)-(1534, 1072).
  Raster page = RenderPdf(file, 150);
  // RenderPdf returns width 0 when rendering fails, and the pixel checks below would then mean
  // nothing.
  ASSERT_GT(page.width, 0);
  // The expected edges are half the logged values, as this rendering has half the resolution: 438
  // / 2 = 219, 336 / 2 = 168, (438 + 2631) / 2 = 1534 and (336 + 1808) / 2 = 1072.
  Box ink = InkBox(page);
  EXPECT_NEAR(ink.left, 219, 2);
  EXPECT_NEAR(ink.top, 168, 2);
  EXPECT_NEAR(ink.right, 1534, 2);
  EXPECT_NEAR(ink.bottom, 1072, 2);
  int cx = (ink.left + ink.right) / 2, cy = (ink.top + ink.bottom) / 2;
  EXPECT_TRUE(Near(page.At(cx, cy), 0x40E040, 16)) << std::hex << page.At(cx, cy);
  // The frame on every side, the page right inside it.
  EXPECT_TRUE(Dark(page.At(ink.left + 1, cy)));
  EXPECT_TRUE(Dark(page.At(ink.right - 1, cy)));
  EXPECT_TRUE(Dark(page.At(cx, ink.top + 1)));
  EXPECT_TRUE(Dark(page.At(cx, ink.bottom - 1)));
  // The frame adds two source pixels per side, about 2.6 pixels at this scale, so one pixel in
  // from the edge hits the frame and six pixels in is already page.
  EXPECT_TRUE(Near(page.At(ink.left + 6, cy), 0x40E040, 16));
  EXPECT_TRUE(Near(page.At(cx, ink.bottom - 6), 0x40E040, 16));
  // Rounded corners: the outermost corner pixels are paper.
  EXPECT_TRUE(Near(page.At(ink.left + 1, ink.top + 1), 0xFFFFFF, 24));
  EXPECT_TRUE(Near(page.At(ink.right - 1, ink.bottom - 1), 0xFFFFFF, 24));
}

TEST_F(PrinterTest, CancelPrintsNothing) {
  Keys({VK_ESCAPE});
  { CPrinter printer(owner_, "Mosswick: Printing"); }
  EXPECT_EQ(Log(), (std::vector<std::string>{"CPrinter::CPrinter: Printer Dialog",
                                             "CPrinter::CPrinter: Unable to get a printer DC"}));
  // Not even the "Tessaly 5" subfolder is created when the dialog is cancelled.
  EXPECT_TRUE(ListFolder(documents_).empty());
  EXPECT_TRUE(g_events.empty());
  // A modal dialog disables its owner while open, and the window must accept input again after a
  // cancel.
  EXPECT_TRUE(IsWindowEnabled(owner_));
}

TEST_F(PrinterTest, PortraitChoiceUsesThePortraitArea) {
  Keys({VK_TAB, VK_TAB, VK_LEFT, VK_RETURN});
  { CPrinter printer(owner_, "Mosswick: Printing"); }
  std::vector<std::string> log = Log();
  // Guards the access to log[2], and shows that portrait printing logs as many lines as landscape.
  ASSERT_EQ(log.size(), 4u);
  // 2480 x 3508: width 1860, left 310, height 704 * 1860 / 1024 = 1278, top 1115.
  EXPECT_EQ(log[2], "rcDraw->left 310 top 1115 right 1860 bottom 1278");
  auto info = PdfInfo(documents_ + "/Tessaly 5/Tessaly5-page-1.pdf");
  double w = 0, h = 0;
  ASSERT_EQ(std::sscanf(info["Page size"].c_str(), "%lf x %lf", &w, &h), 2);
  EXPECT_LT(w, h);
}

TEST_F(PrinterTest, UndeliverablePageLogsEndDocFailed) {
  // No documents folder and no home folder to fall back on.
  ScopedEnv documents("XDG_DOCUMENTS_DIR", "/nonexistent/documents");
  // These local overrides end with the test body, before TearDown resets env_, so the nested
  // values of XDG_DOCUMENTS_DIR are restored in the right order.
  ScopedEnv home("HOME", "/nonexistent/home");
  ScopedEnv config("XDG_CONFIG_HOME", "/nonexistent/config");
  Keys({VK_RETURN});
  { CPrinter printer(owner_, "Mosswick: Printing"); }
  std::vector<std::string> log = Log();
  // A successful print logs four lines. The fifth shows that the page was drawn and the failure
  // came only when the document was finished.
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[4], "CPrinter::CPrinter: EndDoc failed");
  // The print event is sent only for a page that was really saved.
  EXPECT_TRUE(g_events.empty());
}

}  // namespace
