// PrintDlgA: the default destination without a dialog, and the dialog on the screen driven by keys and mouse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gdi/GdiInternal.h"
#include "print/PrintInternal.h"
#include "user/UserInternal.h"
#include "win32.h"

using namespace tsy::print;

namespace {

// No print server: the destinations are "Save as PDF" alone.
const bool kNoServer = (setenv("CUPS_SERVER", "/nonexistent/tessaly-no-cupsd.sock", 1), true);

// Where the dialog lies on the 1024 x 768 screen, and its Cancel button.
constexpr int kDialogX = (1024 - 500) / 2;
// Centring gives y (768 - 316) / 2 = 226, and the line above gives x = 262.
constexpr int kDialogY = (768 - 316) / 2;
// Cancel's left edge is 402 into the dialog, and 42 more lands inside it: 262 + 402 + 42 = 706.
// The y below is 226 + 316 - 44 + 14 = 512.
constexpr int kCancelX = kDialogX + 402 + 42;
constexpr int kCancelY = kDialogY + 316 - 44 + 14;

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcA(hwnd, msg, wp, lp); }

// Each test gets a fresh owner window that covers the whole screen and a zeroed request with only
// the size, the owner and one copy filled in. Tests add Flags before they call PrintDlgA.
class PrintDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tsy::user::ResetForTests();
    WNDCLASSA wc;
    std::memset(&wc, 0, sizeof(wc));
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = "PrintDlgTestOwner";
    RegisterClassA(&wc);
    owner_ = CreateWindowExA(0, "PrintDlgTestOwner", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(owner_, nullptr);
    std::memset(&pd_, 0, sizeof(pd_));
    pd_.lStructSize = sizeof(pd_);
    pd_.hwndOwner = owner_;
    pd_.nCopies = 1;
  }
  // Releases what PrintDlgA left in pd_. A cancelled dialog or an early failure leaves handles
  // null, hence the checks. The handles are not cleared here, so SetUp has to zero pd_ before it
  // is used again.
  void TearDown() override {
    if (pd_.hDC) DeleteDC(pd_.hDC);
    if (pd_.hDevMode) GlobalFree(pd_.hDevMode);
    if (pd_.hDevNames) GlobalFree(pd_.hDevNames);
    DestroyWindow(owner_);
  }

  // The default destination's blocks with the orientation set, as a caller prepares the dialog.
  void Defaults(short orientation) {
    pd_.Flags = PD_RETURNDEFAULT;
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_TRUE(PrintDlgA(&pd_));
    auto* mode = static_cast<DEVMODEA*>(GlobalLock(pd_.hDevMode));
    // The orientation counts only when its bit is set in dmFields, so both are written.
    mode->dmFields |= DM_ORIENTATION;
    mode->dmOrientation = orientation;
    GlobalUnlock(pd_.hDevMode);
    // PD_RETURNDEFAULT has to go now that pd_ holds blocks: with it the call would be refused, and
    // without it the dialog is shown.
    pd_.Flags = PD_HIDEPRINTTOFILE | PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION;
  }

  // PrintDlgA does not return until the dialog closes, so the keys are queued before the call and
  // the dialog's own message loop picks them up. Each key needs its press and its release.
  static void Keys(const std::vector<UINT>& keys) {
    for (UINT key : keys) {
      tsy::user::PostKey(key, true);
      tsy::user::PostKey(key, false);
    }
  }

  // Returns a copy, so the caller can read the fields after the block is unlocked.
  DEVMODEA Mode() {
    DEVMODEA copy;
    std::memcpy(&copy, GlobalLock(pd_.hDevMode), sizeof(copy));
    GlobalUnlock(pd_.hDevMode);
    return copy;
  }

  HWND owner_ = nullptr;
  PRINTDLGA pd_;
};

TEST_F(PrintDlgTest, ReturnDefaultGivesSaveAsPdfWithoutShowingAnything) {
  pd_.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
  ASSERT_TRUE(PrintDlgA(&pd_));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  std::string device;
  ASSERT_TRUE(ReadDevNames(pd_.hDevNames, &device));
  EXPECT_EQ(device, kSaveAsPdf);
  DEVMODEA mode = Mode();
  EXPECT_EQ(mode.dmOrientation, DMORIENT_PORTRAIT);
  // The device mode counts tenths of a millimetre and Paper counts hundredths: for A4, 2100 * 10 =
  // 21000.
  EXPECT_EQ(mode.dmPaperWidth * 10, LocalePaper().width);
  ASSERT_NE(pd_.hDC, nullptr);
  EXPECT_EQ(GetDeviceCaps(pd_.hDC, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_LT(GetDeviceCaps(pd_.hDC, HORZRES), GetDeviceCaps(pd_.hDC, VERTRES));

  // The blocks must not be passed in, and the size must be the structure's.
  PRINTDLGA again = pd_;
  // The copy still holds both block handles from the first call, which is what gets it refused. It
  // shares them with pd_, so TearDown frees them once, through pd_.
  EXPECT_FALSE(PrintDlgA(&again));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(PDERR_RETDEFFAILURE));
  // Starting from an empty structure leaves the block handles null, so the size is the one thing
  // left to refuse.
  again = PRINTDLGA{};
  again.lStructSize = 66 + 1;
  again.Flags = PD_RETURNDEFAULT;
  EXPECT_FALSE(PrintDlgA(&again));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
  EXPECT_FALSE(PrintDlgA(nullptr));
}

TEST_F(PrintDlgTest, KeysChooseOrientationAndPaperOrCancel) {
  // The paper after the preselected one in the list.
  int preselected = 0;
  std::vector<Paper> papers = DestinationPapers(kSaveAsPdf, &preselected);
  // at() throws if the preselected paper is the last one, so the list must have a paper after it.
  const std::string second = papers.at(preselected + 1).name;
  struct Case {
    const char* what;
    std::vector<UINT> keys;
    bool printed;
    short orientation;
    bool secondPaper;
  };
  // One Tab reaches the paper, two the orientation, three Print and four Cancel. Defaults asks for
  // landscape, so landscape is the result wherever the keys leave the orientation alone.
  const Case cases[] = {
      {"Enter prints as preselected", {VK_RETURN}, true, DMORIENT_LANDSCAPE, false},
      {"Escape cancels", {VK_ESCAPE}, false, 0, false},
      {"Tab to the orientation, Left is portrait",
       {VK_TAB, VK_TAB, VK_LEFT, VK_RETURN},
       true,
       DMORIENT_PORTRAIT,
       false},
      {"Tab to the paper, Down is the next paper", {VK_TAB, VK_DOWN, VK_RETURN}, true, DMORIENT_LANDSCAPE, true},
      {"Enter on the focused Cancel button cancels", {VK_TAB, VK_TAB, VK_TAB, VK_TAB, VK_RETURN}, false, 0, false},
      {"Space on the focused Print button prints", {VK_TAB, VK_TAB, VK_TAB, VK_SPACE}, true, DMORIENT_LANDSCAPE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // gtest has already run SetUp once, so each case first takes down the previous window and
    // blocks. The last case is taken down by gtest itself.
    TearDown();
    SetUp();
    Defaults(DMORIENT_LANDSCAPE);
    HGLOBAL before = pd_.hDevMode;
    Keys(c.keys);
    BOOL result = PrintDlgA(&pd_);
    EXPECT_EQ(result != FALSE, c.printed);
    // Zero is expected after a cancel too: a FALSE result with no error is how a caller tells a
    // cancel from a failure.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    // A modal dialog disables its owner while it runs, and the owner must be usable again however
    // the dialog ended.
    EXPECT_TRUE(IsWindowEnabled(owner_));
    if (!c.printed) {
      EXPECT_EQ(pd_.hDC, nullptr);
      // Cancelling must leave the caller's own block in place, not a replacement.
      EXPECT_EQ(pd_.hDevMode, before);
      continue;
    }
    ASSERT_NE(pd_.hDC, nullptr);
    DEVMODEA mode = Mode();
    EXPECT_EQ(mode.dmOrientation, c.orientation);
    bool landscape = c.orientation == DMORIENT_LANDSCAPE;
    EXPECT_EQ(GetDeviceCaps(pd_.hDC, HORZRES) > GetDeviceCaps(pd_.hDC, VERTRES), landscape);
    Settings settings;
    ASSERT_TRUE(PrinterSettings(pd_.hDC, &settings));
    EXPECT_EQ(settings.destination, kSaveAsPdf);
    // Compared in both directions: where the paper was not changed, its name must differ from the
    // second one.
    EXPECT_EQ(settings.paper.name == second, c.secondPaper) << settings.paper.name;
    EXPECT_EQ(settings.landscape, landscape);
  }
}

// Looks at the screen while the dialog runs, then clicks Cancel.
std::vector<uint32_t> g_seen;
void CALLBACK LookThenClickCancel(HWND, UINT, UINT_PTR id, DWORD) {
  // A timer repeats until it is killed, so it is stopped first and the look and the click happen
  // once.
  KillTimer(nullptr, id);
  tsy::gdi::Surface& screen = tsy::gdi::Screen();
  // Row takes y and the index takes x. The points are (462, 236) in the caption, (268, 326) on the
  // face and (668, 512) near the left edge of Cancel.
  g_seen = {screen.Row(kDialogY + 10)[kDialogX + 200], screen.Row(kDialogY + 100)[kDialogX + 6],
            screen.Row(kCancelY)[kDialogX + 402 + 4]};
  tsy::user::PostMouseButtonAt(tsy::user::MouseButton::Left, true, kCancelX, kCancelY);
  tsy::user::PostMouseButtonAt(tsy::user::MouseButton::Left, false, kCancelX, kCancelY);
}

TEST_F(PrintDlgTest, DialogIsDrawnOnTheScreenAndCancelCanBeClicked) {
  Defaults(DMORIENT_LANDSCAPE);
  g_seen.clear();
  // The timer is set before the call because PrintDlgA blocks. Its callback then runs from the
  // dialog's message loop, after the dialog has had about 20 ms to appear.
  SetTimer(nullptr, 0, 20, LookThenClickCancel);
  EXPECT_FALSE(PrintDlgA(&pd_));
  // g_seen was emptied above, so three entries prove that the callback ran. The check also guards
  // the indexing below.
  ASSERT_EQ(g_seen.size(), 3u);
  EXPECT_EQ(g_seen[0], 0x000080u);  // caption
  EXPECT_EQ(g_seen[1], 0xC0C0C0u);  // dialog face
  EXPECT_EQ(g_seen[2], 0xC0C0C0u);  // button face
  EXPECT_EQ(pd_.hDC, nullptr);
  EXPECT_TRUE(IsWindowEnabled(owner_));
}

}  // namespace
