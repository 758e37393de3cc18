// Paper geometry, device modes and printer device contexts that write PDF files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tsy_test.h"
#include "print/PrintInternal.h"
#include "support/PrintTestSupport.h"
#include "win32.h"
#include "support/TempDir.h"

using namespace tsy::print;

namespace {

// No print server in this suite: only "Save as PDF" exists.
const bool kNoServer = (setenv("CUPS_SERVER", "/nonexistent/tessaly-no-cupsd.sock", 1), true);

// Works on its own copy, so the caller's paper keeps its margins. Units are hundredths of a
// millimetre, so 1000 is 1 cm. Mind the order: left, right, top, bottom.
Paper WithMargins(Paper paper, int left, int right, int top, int bottom) {
  paper.left = left;
  paper.right = right;
  paper.top = top;
  paper.bottom = bottom;
  return paper;
}

TEST(PrintGeometry, PrintableAreaAt300DpiInEitherOrientation) {
  struct Case {
    const char* what;
    Paper paper;
    bool landscape;
    PageGeometry expected;  // paper w, h, offset x, y, printable w, h
  };
  // Sizes are hundredths of a millimetre turned into dots: 21000 / 2540 * 300 = 2480.3, so 2480,
  // and a quarter inch is 75, which leaves 2480 - 2 * 75 = 2330. In the uneven case the printable
  // width is 297 - 30 - 40 = 227 mm, or 2681 dots. Subtracting margins rounded one by one would
  // give 3508 - 354 - 472 = 2682 instead.
  const Case cases[] = {
      {"A4 portrait, quarter-inch margins", A4Paper(), false, {2480, 3508, 75, 75, 2330, 3358}},
      {"A4 landscape, quarter-inch margins", A4Paper(), true, {3508, 2480, 75, 75, 3358, 2330}},
      {"Letter, no margins", WithMargins(LetterPaper(), 0, 0, 0, 0), false, {2550, 3300, 0, 0, 2550, 3300}},
      // Portrait margins left 1 cm, right 2 cm, top 3 cm, bottom 4 cm; turned: left 3, top 2, right 4, bottom 1.
      {"A4 landscape, uneven margins",
       WithMargins(A4Paper(), 1000, 2000, 3000, 4000),
       true,
       {3508, 2480, 354, 236, 2681, 2126}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PageGeometry page = Geometry(c.paper, c.landscape);
    EXPECT_EQ(page.paperWidth, c.expected.paperWidth);
    EXPECT_EQ(page.paperHeight, c.expected.paperHeight);
    EXPECT_EQ(page.offsetX, c.expected.offsetX);
    EXPECT_EQ(page.offsetY, c.expected.offsetY);
    EXPECT_EQ(page.width, c.expected.width);
    EXPECT_EQ(page.height, c.expected.height);
  }
}

TEST(PrintGeometry, LocaleChoosesLetterOrA4) {
  // The country decides, not the language: fr_CA gets Letter and en_GB gets A4. A locale without a
  // country, such as C, falls to A4, and the encoding suffix may be absent.
  const struct {
    const char* lcAll;
    const char* expected;
  } cases[] = {{"en_US.UTF-8", "na_letter_8.5x11in"},
               {"fr_CA.UTF-8", "na_letter_8.5x11in"},
               {"de_DE.UTF-8", "iso_a4_210x297mm"},
               {"en_GB", "iso_a4_210x297mm"},
               {"C", "iso_a4_210x297mm"}};
  for (const auto& c : cases) {
    ScopedEnv env("LC_ALL", c.lcAll);
    EXPECT_EQ(LocalePaper().name, c.expected) << c.lcAll;
  }
}

TEST(PrintDevMode, BlocksCarryTheSettingsBack) {
  // Letter and landscape both differ from the settings that are read into later, so a value that
  // was not carried over shows up.
  Settings chosen{kSaveAsPdf, LetterPaper(), true};
  HGLOBAL mode = MakeDevMode(chosen);
  // dmDeviceName in a device mode has room for 32 bytes. A longer queue name therefore has to
  // travel whole in the names block.
  HGLOBAL names = MakeDevNames("a queue with a rather long name beyond 32 characters", true);
  ASSERT_TRUE(mode && names);
  EXPECT_EQ(GlobalSize(mode), sizeof(DEVMODEA));

  auto* dm = static_cast<DEVMODEA*>(GlobalLock(mode));
  ASSERT_NE(dm, nullptr);
  EXPECT_EQ(dm->dmSize, sizeof(DEVMODEA));
  EXPECT_TRUE(dm->dmFields & DM_ORIENTATION);
  EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(dm->dmPaperSize, DMPAPER_LETTER);
  // Tenths of a millimetre: 8.5 inches are 215.9 mm, so 2159, and 11 inches are 279.4 mm, so 2794.
  EXPECT_EQ(dm->dmPaperWidth, 2159);
  EXPECT_EQ(dm->dmPaperLength, 2794);
  EXPECT_STREQ(reinterpret_cast<const char*>(dm->dmDeviceName), kSaveAsPdf);
  // Starts as the opposite of what was chosen, A4 and portrait, so that both values can come only
  // from the block.
  Settings read{kSaveAsPdf, A4Paper(), false};
  ApplyDevMode(*dm, {A4Paper(), LetterPaper()}, &read);
  EXPECT_EQ(read.paper.name, LetterPaper().name);
  EXPECT_TRUE(read.landscape);
  GlobalUnlock(mode);

  std::string device;
  EXPECT_TRUE(ReadDevNames(names, &device));
  EXPECT_EQ(device, "a queue with a rather long name beyond 32 characters");
  auto* dn = static_cast<DEVNAMES*>(GlobalLock(names));
  // The offsets in DEVNAMES count from the start of the block, so the string is found by adding
  // the offset to the block's address.
  EXPECT_STREQ(reinterpret_cast<const char*>(dn) + dn->wDriverOffset, "winspool");
  EXPECT_EQ(dn->wDefault, DN_DEFAULTPRN);
  // A block whose device offset points outside it is refused.
  dn->wDeviceOffset = 0x7000;
  GlobalUnlock(names);
  // 0x7000 is 28672 bytes, far beyond this small block. Following it would read foreign memory, so
  // the reader has to check the offset against the block's size.
  EXPECT_FALSE(ReadDevNames(names, &device));

  // GlobalFree returns null on success and the handle itself on failure.
  EXPECT_EQ(GlobalFree(mode), nullptr);
  EXPECT_EQ(GlobalFree(names), nullptr);
}

TEST(PrintDevMode, FieldsChooseThePaper) {
  // The numbers are width and height, then the four margins, in hundredths of a millimetre.
  Paper a3{"iso_a3_297x420mm", "A3", 29700, 42000, 500, 500, 500, 500};
  const std::vector<Paper> offered = {A4Paper(), LetterPaper(), a3};
  struct Case {
    const char* what;
    DWORD fields;
    short paperSize, width, length;
    const char* form;
    WORD size;
    const char* expectedName;
    int expectedWidth;
  };
  // The first case sets two fields that disagree, and the form name wins over the paper code.
  // Sizes are scaled by ten before they are compared: 2970 x 4200 becomes 29700 x 42000, which is
  // the A3 on offer. 1000 x 1500 matches nothing and becomes a custom paper 10000 wide. In the
  // last case all values are filled in but no bit is set, so none of them may count.
  const Case cases[] = {
      {"form name", DM_FORMNAME | DM_PAPERSIZE, DMPAPER_A4, 0, 0, "iso_a3_297x420mm", sizeof(DEVMODEA),
       "iso_a3_297x420mm", 29700},
      {"paper code", DM_PAPERSIZE, DMPAPER_LETTER, 0, 0, "", sizeof(DEVMODEA), "na_letter_8.5x11in", 21590},
      {"size in tenths of a millimetre", DM_PAPERWIDTH | DM_PAPERLENGTH, 0, 2970, 4200, "", sizeof(DEVMODEA),
       "iso_a3_297x420mm", 29700},
      {"a size nobody offers", DM_PAPERWIDTH | DM_PAPERLENGTH, 0, 1000, 1500, "", sizeof(DEVMODEA), "custom_100x150mm",
       10000},
      {"fields past dmSize are ignored", DM_FORMNAME, 0, 0, 0, "iso_a3_297x420mm", 70, "iso_a4_210x297mm", 21000},
      {"no fields", 0, DMPAPER_LETTER, 2970, 4200, "iso_a3_297x420mm", sizeof(DEVMODEA), "iso_a4_210x297mm", 21000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DEVMODEA dm;
    std::memset(&dm, 0, sizeof(dm));
    // dmSize tells how much of the structure the caller knows. dmFormName begins at byte 70, so a
    // size of 70 ends just before it and the form name must be ignored although its bit is set.
    dm.dmSize = c.size;
    dm.dmFields = c.fields;
    dm.dmPaperSize = c.paperSize;
    dm.dmPaperWidth = c.width;
    dm.dmPaperLength = c.length;
    std::strcpy(reinterpret_cast<char*>(dm.dmFormName), c.form);
    // A4 portrait is the starting point, so the cases that must change nothing expect A4.
    Settings settings{"q", A4Paper(), false};
    ApplyDevMode(dm, offered, &settings);
    EXPECT_EQ(settings.paper.name, c.expectedName);
    EXPECT_EQ(settings.paper.width, c.expectedWidth);
    // No case sets DM_ORIENTATION, so choosing a paper must leave the orientation alone.
    EXPECT_FALSE(settings.landscape);
  }
}

TEST(PrintDestinations, WithoutAServerOnlySaveAsPdfIsOfferedAndIsTheDefault) {
  std::vector<Destination> list = ListDestinations();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, kSaveAsPdf);
  EXPECT_TRUE(list[0].isDefault);
  EXPECT_TRUE(list[0].isPdf);
  // Starts at an impossible index, so the check below fails if DestinationPapers does not set it.
  int defaultIndex = -1;
  std::vector<Paper> papers = DestinationPapers(kSaveAsPdf, &defaultIndex);
  ASSERT_GE(papers.size(), 2u);
  ASSERT_GE(defaultIndex, 0);
  EXPECT_EQ(papers[defaultIndex].name, LocalePaper().name);
  // A queue the server cannot be asked about still has papers.
  EXPECT_FALSE(DestinationPapers("no-such-queue", &defaultIndex).empty());
}

// Points the documents folder at a temporary one, so that saved PDFs land there and a test can
// list exactly what a job wrote.
class PrinterDcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder("tessaly-print");
    env_ = std::make_unique<ScopedEnv>("XDG_DOCUMENTS_DIR", folder_.c_str());
  }
  void TearDown() override {
    // The environment override ends before the folder it names is removed.
    env_.reset();
    // The subfolder exists only after a test has saved a page without naming a file, so this is
    // also called when there is nothing to remove.
    RemoveFolder(folder_ + "/Tessaly 5");
    RemoveFolder(folder_);
  }
  std::string folder_;
  std::unique_ptr<ScopedEnv> env_;
};

TEST_F(PrinterDcTest, DeviceCapsFollowPaperAndResetDC) {
  HDC hdc = CreatePrinterDC(Settings{kSaveAsPdf, A4Paper(), false});
  ASSERT_NE(hdc, nullptr);
  EXPECT_EQ(GetDeviceCaps(hdc, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSX), 300);
  EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSY), 300);
  // The sheet is 2480 dots wide and the margins take 75 on each side, which leaves 2330.
  EXPECT_EQ(GetDeviceCaps(hdc, HORZRES), 2330);
  EXPECT_EQ(GetDeviceCaps(hdc, VERTRES), 3358);
  EXPECT_EQ(GetDeviceCaps(hdc, PHYSICALWIDTH), 2480);
  EXPECT_EQ(GetDeviceCaps(hdc, PHYSICALOFFSETX), 75);

  DEVMODEA dm;
  std::memset(&dm, 0, sizeof(dm));
  dm.dmSize = sizeof(dm);
  // Only the orientation is marked as set. The paper must stay A4, so the two printable sizes
  // simply change places.
  dm.dmFields = DM_ORIENTATION;
  dm.dmOrientation = DMORIENT_LANDSCAPE;
  // ResetDC hands back the same handle on success and null on failure.
  EXPECT_EQ(ResetDCA(hdc, &dm), hdc);
  EXPECT_EQ(GetDeviceCaps(hdc, HORZRES), 3358);
  EXPECT_EQ(GetDeviceCaps(hdc, VERTRES), 2330);

  // Not inside a page.
  DOCINFOA doc{sizeof(DOCINFOA), "doc", nullptr, nullptr, 0};
  ASSERT_GT(StartDocA(hdc, &doc), 0);
  ASSERT_GT(StartPage(hdc), 0);
  // Asks for the other orientation, so a reset that wrongly took effect would show as a width of
  // 2330 instead of 3358.
  dm.dmOrientation = DMORIENT_PORTRAIT;
  EXPECT_EQ(ResetDCA(hdc, &dm), nullptr);
  EXPECT_EQ(GetDeviceCaps(hdc, HORZRES), 3358);
  // Aborting is allowed with the page still open, and the folder must then be empty: a job that is
  // given up leaves no file.
  EXPECT_GT(AbortDoc(hdc), 0);
  EXPECT_TRUE(DeleteDC(hdc));
  EXPECT_TRUE(ListFolder(folder_).empty());
}

TEST_F(PrinterDcTest, JobCallsOutOfOrderFail) {
  HDC hdc = CreatePrinterDC(Settings{kSaveAsPdf, A4Paper(), true});
  ASSERT_NE(hdc, nullptr);
  DOCINFOA doc{sizeof(DOCINFOA), "doc", nullptr, nullptr, 0};
  // The job calls return a positive number on success and zero or less on failure. Without a
  // document there is no page to start or end, and nothing to finish.
  EXPECT_LE(StartPage(hdc), 0);
  EXPECT_LE(EndPage(hdc), 0);
  EXPECT_LE(EndDoc(hdc), 0);
  ASSERT_GT(StartDocA(hdc, &doc), 0);
  // The DC holds one document at a time. The refused second start must leave the first one open,
  // as the calls below still act on it.
  EXPECT_LE(StartDocA(hdc, &doc), 0);
  EXPECT_LE(EndPage(hdc), 0);
  // A document without a page writes nothing.
  EXPECT_LE(EndDoc(hdc), 0);
  EXPECT_TRUE(DeleteDC(hdc));
  EXPECT_TRUE(ListFolder(folder_).empty());
}

// A 4 x 2 bottom-up 24-bit DIB: top row red, green, blue, black; bottom row white, yellow, cyan, magenta.
std::vector<BYTE> TestDib(BITMAPINFO* info) {
  std::memset(info, 0, sizeof(*info));
  info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info->bmiHeader.biWidth = 4;
  // A positive height means that the bottom row comes first in memory.
  info->bmiHeader.biHeight = 2;
  info->bmiHeader.biPlanes = 1;
  info->bmiHeader.biBitCount = 24;
  info->bmiHeader.biCompression = BI_RGB;
  const uint32_t top[] = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000};
  const uint32_t bottom[] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0xFF00FF};
  // Four pixels of three bytes make a row of 12. DIB rows are padded to a multiple of four bytes
  // and 12 already is one, so no padding is added.
  std::vector<BYTE> bits(2 * 12);
  for (int x = 0; x < 4; ++x) {
    for (int row = 0; row < 2; ++row) {
      uint32_t c = row == 0 ? bottom[x] : top[x];  // rows are stored bottom first
      BYTE* p = &bits[row * 12 + x * 3];
      // A 24-bit DIB stores blue, green, red. Red, 0xFF0000, becomes the bytes 00 00 FF.
      p[0] = c & 0xFF;
      p[1] = (c >> 8) & 0xFF;
      p[2] = (c >> 16) & 0xFF;
    }
  }
  return bits;
}

TEST_F(PrinterDcTest, SaveAsPdfWritesTheDrawnPageAndNeverOverwrites) {
  // The drawn page can be checked only by rendering the PDF, which needs this outside tool.
  if (!HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm is missing";
  // Without margins the printable area starts at the sheet's corner, so device coordinates are
  // also positions on the paper and can be scaled straight to the rendered page.
  Paper noMargins = WithMargins(A4Paper(), 0, 0, 0, 0);
  // Two identical jobs: the second must take the next free number and leave the first file alone.
  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE(n);
    HDC hdc = CreatePrinterDC(Settings{kSaveAsPdf, noMargins, true});
    ASSERT_NE(hdc, nullptr);
    DOCINFOA doc{sizeof(DOCINFOA), "Test: Printing", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(hdc, &doc), 0);
    ASSERT_GT(StartPage(hdc), 0);
    BITMAPINFO info;
    std::vector<BYTE> bits = TestDib(&info);
    // 4 x 2 pixels stretched onto 2000 x 1000 device pixels at (700, 600).
    EXPECT_EQ(StretchDIBits(hdc, 700, 600, 2000, 1000, 0, 0, 4, 2, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_GT(EndPage(hdc), 0);
    EXPECT_GT(EndDoc(hdc), 0);
    EXPECT_TRUE(DeleteDC(hdc));
  }
  // In the documents folder's "Tessaly 5", each path told in a message box.
  const std::string pdfs = folder_ + "/Tessaly 5";
  EXPECT_EQ(ListFolder(folder_), std::vector<std::string>{"Tessaly 5"});
  // The number grows from 1 to 2, and the document's title, with its colon, plays no part in the
  // file name.
  EXPECT_EQ(ListFolder(pdfs), (std::vector<std::string>{"Tessaly5-page-1.pdf", "Tessaly5-page-2.pdf"}));
  const auto& boxes = tsy::test::MessageBoxes();
  // The list may hold boxes from before this test, so the last two are looked at.
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_EQ(boxes[boxes.size() - 2].text, "The page was saved as " + pdfs + "/Tessaly5-page-1.pdf");
  EXPECT_EQ(boxes.back().text, "The page was saved as " + pdfs + "/Tessaly5-page-2.pdf");

  // At 30 dpi the sheet is 351 x 248 and the picture covers (70, 60)-(270, 160): cells of 50 x 50.
  Raster page = RenderPdf(pdfs + "/Tessaly5-page-1.pdf", 30);
  // 297 mm at 30 dpi are 350.8 pixels and 210 mm are 248.03. One pixel of slack allows for the
  // renderer's rounding.
  EXPECT_NEAR(page.width, 351, 1);
  EXPECT_NEAR(page.height, 248, 1);
  // Each probe is the centre of a cell: the first is at 70 + 25 = 95 and 60 + 25 = 85, and the
  // next is 50 further on. Red at the top left shows that the bottom-up rows were not printed
  // upside down. The last two probes lie outside the picture, on bare paper.
  const struct {
    int x, y;
    uint32_t rgb;
  } probes[] = {{95, 85, 0xFF0000},  {145, 85, 0x00FF00},  {195, 85, 0x0000FF},  {245, 85, 0x000000},
                {95, 135, 0xFFFFFF}, {145, 135, 0xFFFF00}, {195, 135, 0x00FFFF}, {245, 135, 0xFF00FF},
                {30, 30, 0xFFFFFF},  {300, 200, 0xFFFFFF}};
  for (const auto& probe : probes) {
    EXPECT_TRUE(Near(page.At(probe.x, probe.y), probe.rgb, 8))
        << probe.x << "," << probe.y << " is " << std::hex << page.At(probe.x, probe.y);
  }
}

TEST_F(PrinterDcTest, OutputFileOfTheDocumentAndUnwritableFolders) {
  HDC hdc = CreatePrinterDC(Settings{kSaveAsPdf, A4Paper(), false});
  std::string output = folder_ + "/chosen.pdf";
  // With an output file named here, the PDF goes to that path instead of a numbered file in the
  // documents folder.
  DOCINFOA doc{sizeof(DOCINFOA), "doc", output.c_str(), nullptr, 0};
  ASSERT_GT(StartDocA(hdc, &doc), 0);
  ASSERT_GT(StartPage(hdc), 0);
  RECT r{10, 10, 100, 100};
  EXPECT_NE(FillRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
  ASSERT_GT(EndPage(hdc), 0);
  EXPECT_GT(EndDoc(hdc), 0);
  // The exact list also shows that no "Tessaly 5" folder was made beside the chosen file.
  EXPECT_EQ(ListFolder(folder_), std::vector<std::string>{"chosen.pdf"});

  // The documents folder is gone: the home folder is used, and when that is not writable EndDoc fails.
  RemoveFolder(folder_);
  // Set after the first job, so that both possible places for the file are gone for the second
  // one.
  ScopedEnv home("HOME", "/nonexistent/tessaly-home");
  DOCINFOA plain{sizeof(DOCINFOA), "doc", nullptr, nullptr, 0};
  // The same DC takes a second document once the first has ended. Starting it and drawing must
  // succeed even though there is nowhere to write: the failure comes out at EndDoc, so a caller
  // has to check that result.
  ASSERT_GT(StartDocA(hdc, &plain), 0);
  ASSERT_GT(StartPage(hdc), 0);
  ASSERT_GT(EndPage(hdc), 0);
  EXPECT_LE(EndDoc(hdc), 0);
  EXPECT_TRUE(DeleteDC(hdc));
}

}  // namespace
