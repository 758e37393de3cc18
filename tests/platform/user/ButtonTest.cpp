// The owner-drawn push button: what the parent receives for each event.
#include <sstream>

#include "Harness.h"

using namespace harness;

namespace {

// One case of the table. In a drawitem entry the number is the item state: 1 selected, 16 focused,
// 17 both. In a command entry it is the button's ID, 7, and then the notification code: 0 for a
// click, 5 for a double click.
struct Row {
  const char* name;
  std::vector<const char*> steps;
  std::vector<const char*> expected;  // parent's WM_DRAWITEM and WM_COMMAND, after the first paint
  LRESULT state;                      // BM_GETSTATE at the end
};

// The button lies at screen (10, 10), 50 x 40; points are screen points.
const Row kRows[] = {
    {"set state pushed", {"set 1"}, {"parent drawitem select 1"}, BST_PUSHED},
    {"set state with the state it has", {"set 1", "set 1"}, {"parent drawitem select 1"}, BST_PUSHED},
    {"set state released", {"set 1", "set 0"}, {"parent drawitem select 1", "parent drawitem select 0"}, 0},
    {"set state released when not pushed", {"set 0"}, {}, 0},
    {"gains focus", {"focus button"}, {"parent drawitem focus 16"}, BST_FOCUS},
    {"pushed and focused",
     {"focus button", "set 1"},
     {"parent drawitem focus 16", "parent drawitem select 17"},
     BST_PUSHED | BST_FOCUS},
    {"loses focus", {"focus button", "focus parent"}, {"parent drawitem focus 16", "parent drawitem focus 0"}, 0},
    {"click inside",
     {"down 20 20", "up 21 21"},
     {"parent drawitem focus 16", "parent drawitem select 17", "parent drawitem select 16", "parent command 7 0"},
     BST_FOCUS},
    {"release outside",
     {"down 20 20", "move 100 100", "up 100 100"},
     {"parent drawitem focus 16", "parent drawitem select 17", "parent drawitem select 16"},
     BST_FOCUS},
    {"off and on again",
     {"down 20 20", "move 100 100", "move 30 30", "up 30 30"},
     {"parent drawitem focus 16", "parent drawitem select 17", "parent drawitem select 16", "parent drawitem select 17",
      "parent drawitem select 16", "parent command 7 0"},
     BST_FOCUS},
    {"release without a press", {"move 20 20", "up 20 20"}, {}, 0},
    {"edge pixel is inside, one past is outside",
     {"down 59 49", "move 60 49", "up 60 49"},
     {"parent drawitem focus 16", "parent drawitem select 17", "parent drawitem select 16"},
     BST_FOCUS},
    {"space on a focused button",
     {"focus button", "space down", "space up"},
     {"parent drawitem focus 16", "parent drawitem select 17", "parent drawitem select 16", "parent command 7 0"},
     BST_FOCUS},
    {"capture taken away while pressed",
     {"down 20 20", "capture parent", "up 20 20"},
     {"parent drawitem focus 16", "parent drawitem select 17", "parent drawitem select 16"},
     BST_FOCUS},
    {"focus lost while pressed",
     {"down 20 20", "focus parent"},
     {"parent drawitem focus 16", "parent drawitem select 17", "parent drawitem focus 1", "parent drawitem select 0"},
     0},
    {"double click",
     {"down 20 20", "up 20 20", "down 20 20", "up 20 20"},
     {"parent drawitem focus 16", "parent drawitem select 17", "parent drawitem select 16", "parent command 7 0",
      "parent command 7 5"},
     BST_FOCUS},
};

class ButtonTest : public UserTest, public ::testing::WithParamInterface<Row> {};

// Carries out one step of a row. "down 20 20" splits into the verb and the first number as text,
// with the second number read into y. A word such as "button" turns into x = 0, which its verb
// does not use.
void Step(const std::string& step, HWND parent, HWND button) {
  std::istringstream in(step);
  std::string verb, arg;
  in >> verb >> arg;
  int x = std::atoi(arg.c_str()), y = 0;
  in >> y;
  // State, focus and capture are changed by direct calls, while mouse and keys below go through
  // the input queue as real input would.
  if (verb == "set") SendMessageA(button, BM_SETSTATE, arg == "1", 0);
  if (verb == "focus") SetFocus(arg == "button" ? button : parent);
  if (verb == "capture") SetCapture(parent);
  if (verb == "move") tsy::user::PostMouseMove(x, y);
  if (verb == "down" || verb == "up") tsy::user::PostMouseButtonAt(tsy::user::MouseButton::Left, verb == "down", x, y);
  if (verb == "space") tsy::user::PostKey(VK_SPACE, arg == "down");
  // Emptying the queue after each step makes the parent receive the notifications of one step
  // before the next begins.
  Pump();
}

TEST_P(ButtonTest, ParentGetsTheDocumentedNotifications) {
  const Row& row = GetParam();
  Recorded() = {WM_DRAWITEM, WM_COMMAND};
  HWND parent = Make("parent", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
  // For a child window the menu argument is its ID, here 7. It covers x 10 to 59 and y 10 to 49,
  // so (59, 49) is its last pixel and (60, 49) is already outside.
  HWND button = CreateWindowExA(0, "button", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10, 10, 50, 40, parent,
                                reinterpret_cast<HMENU>(7), nullptr, nullptr);
  ASSERT_TRUE(button);
  // The parent gets the focus first, so that a row which focuses or clicks the button sees the
  // focus arrive.
  SetFocus(parent);
  Pump();
  ASSERT_EQ(Log(), std::vector<std::string>{"parent drawitem entire 0"}) << "first show";
  // Entries before this mark belong to the first paint and are left out of the comparison.
  size_t mark = Log().size();
  for (const char* step : row.steps) Step(step, parent, button);
  std::vector<std::string> expected(row.expected.begin(), row.expected.end());
  // Invalidations from focus changes repaint the whole button afterwards: not part of the table.
  std::vector<std::string> got;
  // Dropping the "entire" entries keeps the focus and select ones in their order, and that order
  // is part of what a row expects.
  for (const std::string& s : Since(mark))
    if (s.find("entire") == std::string::npos) got.push_back(s);
  EXPECT_EQ(got, expected);
  // Asked after the log was compared, so a row checks both what the parent was told and the state
  // the button keeps.
  EXPECT_EQ(SendMessageA(button, BM_GETSTATE, 0, 0), row.state);
}

INSTANTIATE_TEST_SUITE_P(Events, ButtonTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& param) {
                           std::string n = param.param.name;
                           // gtest allows only letters, digits and underscores in these names, so
                           // "click inside" becomes "click_inside". Two rows must not end up with
                           // the same name. The cast is needed because isalnum is undefined for
                           // negative values.
                           for (char& c : n)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

TEST_F(UserTest, ButtonDrawItemDescribesTheButton) {
  HWND parent = Make("parent", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
  DRAWITEMSTRUCT seen{};
  HWND seenWindow = nullptr;
  // Sees the parent's messages. Returning false leaves a message to the normal handling, and true
  // ends it with *r as the result.
  CurrentHook() = [&](HWND, UINT m, WPARAM wp, LPARAM lp, LRESULT* r) {
    if (m != WM_DRAWITEM) return false;
    // The structure belongs to the sender and is valid only during the message, so it is copied
    // for the checks below. Its DC must be used here, inside the hook.
    seen = *reinterpret_cast<DRAWITEMSTRUCT*>(lp);
    seenWindow = reinterpret_cast<HWND>(static_cast<intptr_t>(wp));
    // Draw through the item's DC: it is clipped to the button.
    HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
    // Reaches past the 50 x 40 button on all four sides, so that paint outside it would be seen if
    // the clipping were missing.
    RECT big{-20, -20, 200, 200};
    FillRect(seen.hDC, &big, b);
    DeleteObject(b);
    *r = TRUE;
    return true;
  };
  HWND button = CreateWindowExA(0, "button", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10, 10, 50, 40, parent,
                                reinterpret_cast<HMENU>(7), nullptr, nullptr);
  Pump();
  EXPECT_EQ(seen.CtlType, static_cast<UINT>(ODT_BUTTON));
  EXPECT_EQ(seen.CtlID, 7u);
  EXPECT_EQ(seen.itemID, 0u);
  EXPECT_EQ(seen.hwndItem, button);
  EXPECT_EQ(seen.itemData, 0u);
  EXPECT_EQ(seen.rcItem.left, 0);
  EXPECT_EQ(seen.rcItem.right, 50);
  EXPECT_EQ(seen.rcItem.bottom, 40);
  EXPECT_EQ(reinterpret_cast<intptr_t>(seenWindow), 7);
  // The button's first and last pixels are red, and the ones just right of it and just left of it
  // are not.
  EXPECT_EQ(Pixel(10, 10), 0xFF0000u);
  EXPECT_EQ(Pixel(59, 49), 0xFF0000u);
  EXPECT_NE(Pixel(60, 49), 0xFF0000u);
  EXPECT_NE(Pixel(9, 10), 0xFF0000u);
}

TEST_F(UserTest, ButtonDestroyedInsideItsOwnClickIsSafe) {
  HWND parent = Make("parent", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
  HWND button = CreateWindowExA(0, "button", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10, 10, 50, 40, parent,
                                reinterpret_cast<HMENU>(7), nullptr, nullptr);
  int clicks = 0;
  CurrentHook() = [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT*) {
    // The low word of wParam is the ID of the control that sent the command.
    if (m == WM_COMMAND && LOWORD(wp) == 7) {
      ++clicks;
      // Destroys the button while its own mouse-up handling is still waiting for this message to
      // return. After sending the command the button's code must not rely on its window still
      // being there.
      DestroyWindow(button);
    }
    return false;
  };
  Pump();
  tsy::user::PostMouseButtonAt(tsy::user::MouseButton::Left, true, 20, 20);
  // Press and release are both queued before Pump, so the whole click is handled in one run of the
  // queue.
  tsy::user::PostMouseButtonAt(tsy::user::MouseButton::Left, false, 20, 20);
  Pump();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(IsWindow(button));
  // The press took the capture and the focus. Neither may stay with the dead window: the capture
  // is given up and the focus goes to the parent.
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(GetFocus(), parent);
}

}  // namespace

namespace {

TEST_F(UserTest, ButtonEraseUsesTheParentsBrushAndDisabledDrawsDisabled) {
  struct Case {
    bool parentBrush;
    uint32_t expected;
  };
  COLORREF face = tsy::gdi::SystemColour(COLOR_BTNFACE);  // 0x00BBGGRR; the screen is 0x00RRGGBB
  // The first case has the parent supply a red brush. The second expects the system's button face,
  // with its red and blue bytes swapped to match the screen's order.
  const Case cases[] = {
      {true, 0xFF0000u},
      {false, (static_cast<uint32_t>(GetRValue(face)) << 16) | (GetGValue(face) << 8) | GetBValue(face)}};
  for (const Case& c : cases) {
    // gtest has run SetUp once already. Each case calls it again before it makes its own windows.
    SetUp();
    Recorded() = {WM_DRAWITEM};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    bool useBrush = c.parentBrush;
    CurrentHook() = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
      // The parent answers with a brush that it still owns, so red has to live until the last
      // repaint and is deleted at the end of the case. Without the brush the message falls through
      // to the default colour.
      if (m == WM_CTLCOLORBTN && useBrush) {
        *r = reinterpret_cast<LRESULT>(red);
        return true;
      }
      if (m == WM_DRAWITEM) {
        *r = TRUE;
        return true;  // draws nothing: the erase shows
      }
      return false;
    };
    HWND parent = Make("parent", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND button = CreateWindowExA(0, "button", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10, 10, 50, 40, parent,
                                  reinterpret_cast<HMENU>(7), nullptr, nullptr);
    Pump();
    EXPECT_EQ(Pixel(30, 30), c.expected) << "parent brush " << c.parentBrush;
    // Forgets the first paint, so that the log holds just the repaint caused by disabling the
    // button.
    Log().clear();
    EnableWindow(button, FALSE);
    Pump();
    // Disabling repaints the whole button once, with state 4, which is the disabled bit.
    EXPECT_EQ(Log(), std::vector<std::string>{"parent drawitem entire 4"});
    DeleteObject(red);
  }
}

}  // namespace
