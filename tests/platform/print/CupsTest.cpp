// Printing through a private print server (tests/support/cupsd.sh, started by the test fixture).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "print/PrintInternal.h"
#include "support/PrintTestSupport.h"
#include "tsy_events.h"
#include "win32.h"

using namespace tsy::print;

namespace {

// Empty when the variable isn't set; SetUp then skips the tests.
std::string ServerFolder() {
  const char* dir = std::getenv("TSY_CUPSD_DIR");
  return dir ? dir : "";
}

// Points libcups at the private server before anything asks it; no user's lpoptions choose the default.
const bool kServer = [] {
  if (!ServerFolder().empty()) {
    setenv("CUPS_SERVER", (ServerFolder() + "/cups.sock").c_str(), 1);
    setenv("HOME", (ServerFolder() + "/home").c_str(), 1);
  }
  return true;
}();

std::mutex g_eventsLock;
// Guarded by g_eventsLock in Record, in SetUp and in Events.
std::vector<std::string> g_events;
void Record(const std::string& line) {
  std::lock_guard<std::mutex> guard(g_eventsLock);
  g_events.push_back(line);
}

// Waits for the backend to write a job's file.
bool WaitForFile(const std::string& path) {
  // 200 tries of 50 ms give the backend about 10 seconds before the test fails.
  for (int i = 0; i < 200; ++i) {
    if (access(path.c_str(), R_OK) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Prints one page with a blue rectangle on the middle half of the printable area; returns EndDoc's value.
int PrintBluePage(const std::string& queue, const Paper& paper, bool landscape) {
  HDC hdc = CreatePrinterDC(Settings{queue, paper, landscape});
  if (!hdc) return 0;
  int width = GetDeviceCaps(hdc, HORZRES);
  int height = GetDeviceCaps(hdc, VERTRES);
  DOCINFOA doc{sizeof(DOCINFOA), "Cups Test", nullptr, nullptr, 0};
  // Stays 0 when the document or its first page can't be started, so callers need only one test:
  // above 0 the job was accepted, otherwise it failed.
  int result = 0;
  if (StartDocA(hdc, &doc) > 0 && StartPage(hdc) > 0) {
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    // For a printable area 800 wide this runs from 200 to 600, leaving a quarter free on each
    // side. The raster checks of the landscape test rely on these proportions.
    RECT r{width / 4, height / 4, width * 3 / 4, height * 3 / 4};
    FillRect(hdc, &r, blue);
    DeleteObject(blue);
    EndPage(hdc);
    result = EndDoc(hdc);
  }
  DeleteDC(hdc);
  return result;
}

class CupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from SetUp at once, so no sink is installed. TearDown still runs and just
    // sets a null one.
    if (ServerFolder().empty()) GTEST_SKIP() << "TSY_CUPSD_DIR is not set";
    std::lock_guard<std::mutex> guard(g_eventsLock);
    g_events.clear();
    tsy::SetEventSink(Record);
  }
  void TearDown() override { tsy::SetEventSink(nullptr); }
  // Returns a copy made under the lock, so a test can go through the events without holding it.
  std::vector<std::string> Events() {
    std::lock_guard<std::mutex> guard(g_eventsLock);
    return g_events;
  }
};

TEST_F(CupsTest, EveryQueueDefaultFirstThenSaveAsPdf) {
  std::vector<Destination> list = ListDestinations();
  std::vector<std::string> names;
  for (const Destination& d : list) names.push_back(d.name);
  EXPECT_EQ(names, (std::vector<std::string>{"tessaly-test", "tessaly-other", "tessaly-refuses", kSaveAsPdf}));
  // Stops the test before the indexing below could run past a shorter list.
  ASSERT_EQ(list.size(), 4u);
  EXPECT_TRUE(list[0].isDefault);
  EXPECT_FALSE(list[1].isDefault || list[2].isDefault || list[3].isDefault);
}

TEST_F(CupsTest, PapersAndMarginsComeFromTheQueue) {
  // Starts at -1 so that the 0 expected below must come from the call.
  int defaultIndex = -1;
  std::vector<Paper> papers = DestinationPapers("tessaly-test", &defaultIndex);
  ASSERT_EQ(papers.size(), 2u);
  ASSERT_EQ(defaultIndex, 0);
  EXPECT_EQ(papers[0].name, "iso_a4_210x297mm");
  EXPECT_EQ(papers[0].label, "A4");
  EXPECT_EQ(papers[1].name, "na_letter_8.5x11in");
  EXPECT_EQ(papers[1].label, "US Letter");
  // The small PPD's imageable area leaves 18 points on every side.
  for (const Paper& paper : papers) {
    // Lengths are in hundredths of a millimetre: 18 points are 18/72 inch, or 6.35 mm, which gives
    // 635.
    EXPECT_NEAR(paper.left, 635, 2);
    EXPECT_NEAR(paper.right, 635, 2);
    EXPECT_NEAR(paper.top, 635, 2);
    EXPECT_NEAR(paper.bottom, 635, 2);
  }
  EXPECT_NEAR(papers[0].width, 21000, 20);
  EXPECT_NEAR(papers[0].length, 29700, 20);
}

TEST_F(CupsTest, LandscapePageReachesTheQueueAsALandscapePdf) {
  int defaultIndex = 0;
  Paper a4 = DestinationPapers("tessaly-test", &defaultIndex)[0];
  ASSERT_GT(PrintBluePage("tessaly-test", a4, true), 0);
  std::vector<std::string> events = Events();
  ASSERT_EQ(events.size(), 1u);
  const std::string prefix = "print cups:tessaly-test/";
  ASSERT_EQ(events[0].compare(0, prefix.size(), prefix), 0) << events[0];
  // The rest of the event is the job's number, which also names the output: "print
  // cups:tessaly-test/12" leads to out/job-12.pdf.
  std::string file = ServerFolder() + "/out/job-" + events[0].substr(prefix.size()) + ".pdf";
  ASSERT_TRUE(WaitForFile(file)) << file;

  auto info = PdfInfo(file);
  EXPECT_EQ(info["Pages"], "1");
  EXPECT_EQ(info["Title"], "Cups Test");
  double w = 0, h = 0;
  ASSERT_EQ(std::sscanf(info["Page size"].c_str(), "%lf x %lf", &w, &h), 2) << info["Page size"];
  // A4 is 297 by 210 mm, or about 842 by 595 points. The long side comes first and the rotation is
  // 0, so the page itself is wide, not an upright page turned by a flag.
  EXPECT_NEAR(w, 842, 1);
  EXPECT_NEAR(h, 595, 1);
  EXPECT_EQ(info["Page rot"], "0");

  // The checks so far needed no rendering, so without the tool the test ends here and still
  // counts.
  if (!HaveTool("pdftoppm")) return;
  Raster page = RenderPdf(file, 20);
  // 18-point margins are 5 pixels at 20 dpi; the blue block covers the middle half of the printable area.
  EXPECT_TRUE(Near(page.At(page.width / 2, page.height / 2), 0x0000FF, 8));
  // At 20 dpi the page is about 234 pixels wide and the blue runs from about 61 to 173. The
  // samples at about 53 and 180 lie just outside it, so a block that is shifted or too wide is
  // caught.
  EXPECT_TRUE(Near(page.At(page.width / 4 - 5, page.height / 2), 0xFFFFFF, 8));
  EXPECT_TRUE(Near(page.At(page.width * 3 / 4 + 5, page.height / 2), 0xFFFFFF, 8));
}

TEST_F(CupsTest, RefusedJobFailsEndDocAndReportsNothing) {
  // Zero and negative values both count as failure, since PrintBluePage gives 0 when the job never
  // started and otherwise passes on EndDoc's value.
  EXPECT_LE(PrintBluePage("tessaly-refuses", A4Paper(), true), 0);
  EXPECT_TRUE(Events().empty());
  EXPECT_TRUE(ListFolder(ServerFolder() + "/out-refuses").empty());
  // A queue that does not exist fails the same way.
  EXPECT_LE(PrintBluePage("tessaly-missing", A4Paper(), true), 0);
}

}  // namespace
