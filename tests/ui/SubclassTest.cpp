// Hover, press and release of the subclassed buttons, driven with the messages a button gets.
#include <gtest/gtest.h>

#include <vector>

#include "play/ButtonSet.h"
#include "play/PlayingPhase.h"
#include "ui/Subclass.h"

namespace {

// Sends mouse messages straight to real owner-drawn buttons and checks the state, hover flag or
// window procedure that their subclasses leave behind. The fixture makes a parent window for each
// test, Button adds children to it, and a test attaches a subclass before it sends anything.
// SendMessageA returns only after the button's procedure has handled the message, so results can
// be read at once and no message loop is needed.
LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

class SubclassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LinkButtonSubclasses();
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ParentProc;
    wc.lpszClassName = "SubclassTestParent";
    // From the second test in the same process on, this fails because the class name is taken. The
    // result is ignored, as the first registration still serves, and the window check below
    // catches a real failure.
    RegisterClassExA(&wc);
    m_parent = CreateWindowExA(0, "SubclassTestParent", "", WS_POPUP, 0, 0, 400, 300, NULL, NULL, NULL, NULL);
    // A fatal failure here skips the test body.
    ASSERT_NE(m_parent, nullptr);
  }
  // Destroying the parent also destroys any child button a test has left.
  void TearDown() override { DestroyWindow(m_parent); }

  HWND Button(int width, int height) {
    // For a child window the menu argument carries the control id, which is why an integer is cast
    // to HMENU.
    HWND button = CreateWindowExA(0, "button", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 100, 100, width, height,
                                  m_parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(1015)), NULL, NULL);
    // EXPECT is needed because the ASSERT macros return void and this method returns a handle.
    EXPECT_NE(button, nullptr);
    return button;
  }

  HWND m_parent = NULL;
};

// Client points as the button gets them; -1 arrives as 0xFFFF in the low word.
LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

// The flags are the MK_ key bits for wParam, and x and y are client coordinates that At packs into
// lParam.
struct Msg {
  UINT message;
  WPARAM flags;
  int x, y;
};

}  // namespace

TEST_F(SubclassTest, StickerButtonStatesFollowPointerAndButton) {
  struct Case {
    const char* what;
    std::vector<Msg> messages;
    int state;
  } cases[] = {
      {"pointer onto the button", {{WM_MOUSEMOVE, 0, 30, 30}}, SBS_HOVER},
      {"x = 60 is still inside", {{WM_MOUSEMOVE, 0, 60, 60}}, SBS_HOVER},
      {"x = 61 is outside", {{WM_MOUSEMOVE, 0, 30, 30}, {WM_MOUSEMOVE, 0, 61, 30}}, SBS_NORMAL},
      {"x = -1 is outside", {{WM_MOUSEMOVE, 0, 30, 30}, {WM_MOUSEMOVE, 0, -1, 30}}, SBS_NORMAL},
      {"entered with the left button held", {{WM_MOUSEMOVE, MK_LBUTTON, 30, 30}}, SBS_PRESSED},
      {"pressed", {{WM_LBUTTONDOWN, MK_LBUTTON, 30, 30}}, SBS_PRESSED},
      {"pressed and released on it", {{WM_LBUTTONDOWN, MK_LBUTTON, 30, 30}, {WM_LBUTTONUP, 0, 30, 30}}, SBS_RELEASED},
      {"released after dragging off", {{WM_LBUTTONDOWN, MK_LBUTTON, 30, 30}, {WM_LBUTTONUP, 0, -5, 30}}, SBS_NORMAL},
      {"moves inside after the hover keep it",
       {{WM_MOUSEMOVE, 0, 30, 30}, {WM_MOUSEMOVE, MK_LBUTTON, 31, 30}},
       SBS_HOVER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new button and subclass for each case keep the state of one case out of the next. With a
    // width of 60, the cases expect x = 60 to count as inside and 61 as outside.
    HWND button = Button(60, 60);
    StickerButtonSubclass subclass;
    subclass.Subclass(button);
    for (const Msg& m : c.messages) SendMessageA(button, m.message, m.flags, At(m.x, m.y));
    EXPECT_EQ(subclass.GetState(), c.state);
    subclass.Subclass(NULL);
    DestroyWindow(button);
  }
}

TEST_F(SubclassTest, SheetButtonHoverFlagWhileHeld) {
  HWND button = Button(60, 65);
  SheetButtonSubclass subclass;
  subclass.Subclass(button);
  // PlayingPhase outlives the test, so the flag gets a known start value.
  PlayingPhase.SetSheetHover(0);
  // These steps share one button and build on each other. The fifth moves back inside with no
  // button held and expects the flag to stay 0.
  struct Step {
    Msg message;
    int hover;
  } steps[] = {
      {{WM_LBUTTONDOWN, MK_LBUTTON, 30, 30}, 1},
      {{WM_MOUSEMOVE, MK_LBUTTON, 70, 30}, 0},
      {{WM_MOUSEMOVE, MK_LBUTTON, 60, 65}, 1},
      {{WM_MOUSEMOVE, MK_LBUTTON, 30, 66}, 0},
      {{WM_MOUSEMOVE, 0, 30, 30}, 0},
      {{WM_LBUTTONUP, 0, 30, 30}, 0},
  };
  for (const Step& s : steps) {
    SendMessageA(button, s.message.message, s.message.flags, At(s.message.x, s.message.y));
    EXPECT_EQ(PlayingPhase.GetSheetHover(), s.hover)
        << "message " << s.message.message << " at " << s.message.x << "," << s.message.y;
  }
  subclass.Subclass(NULL);
  DestroyWindow(button);
}

TEST_F(SubclassTest, DetachPutsThePreviousProcedureBack) {
  HWND button = Button(60, 60);
  const LONG_PTR original = GetWindowLongPtrA(button, GWLP_WNDPROC);
  {
    MenuButtonSubclass subclass;
    subclass.Subclass(button);
    EXPECT_EQ(GetWindowLongPtrA(button, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&MenuButtonProc));
    // The low word 1 is HTCLIENT and the high word is the mouse message that caused the cursor
    // request.
    EXPECT_EQ(SendMessageA(button, WM_SETCURSOR, reinterpret_cast<WPARAM>(button), MAKELPARAM(1, WM_MOUSEMOVE)), 0);
  }
  // Nothing detached the subclass by hand, so its destructor must have restored the procedure at
  // the end of the block.
  EXPECT_EQ(GetWindowLongPtrA(button, GWLP_WNDPROC), original);
  DestroyWindow(button);
}
