// Windows, the queue, painting, input routing, focus, capture, activation and subclassing.
#include <atomic>
#include <thread>

#include "Harness.h"

using namespace harness;

namespace {

using tsy::user::MouseButton;

// Checks the order of painting between parent and child, and which of them gets erased, for three
// different invalid areas.
TEST_F(UserTest, PaintingGoesParentFirstAndEraseFollowsTheFlag) {
  Recorded() = {WM_PAINT, WM_ERASEBKGND};
  RegisterRecordingClass("Gray", static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  RegisterRecordingClass("White", static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HWND parent = Make("parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, 0, "Gray");
  Make("child", WS_CHILD | WS_VISIBLE, 50, 50, 100, 100, parent, 1, "White");
  Pump();
  // WM_ERASEBKGND comes from inside BeginPaint.
  EXPECT_EQ(Log(), (std::vector<std::string>{"parent paint", "parent erase", "child paint", "child erase"}));
  EXPECT_EQ(Pixel(10, 10), 0x808080u);
  EXPECT_EQ(Pixel(60, 60), 0xFFFFFFu);

  // Without WS_CLIPCHILDREN the children inside the area are invalidated too, with erase.
  size_t mark = Log().size();
  // With FALSE the parent paints without erasing, yet its child, invalidated along with it, still
  // erases.
  InvalidateRect(parent, nullptr, FALSE);
  Pump();
  EXPECT_EQ(Since(mark), (std::vector<std::string>{"parent paint", "child paint", "child erase"}));

  mark = Log().size();
  // The child covers 50 to 150 in both directions, so this area misses it and only the parent
  // paints.
  RECT away{200, 200, 250, 250};
  InvalidateRect(parent, &away, TRUE);
  Pump();
  EXPECT_EQ(Since(mark), (std::vector<std::string>{"parent paint", "parent erase"}));
}

// Runs both styles through the same steps: first whether invalidating the parent repaints the
// child, then whether drawing in the parent's DC covers it.
TEST_F(UserTest, ClipChildrenDecidesWhetherTheParentDrawsOverItsChildren) {
  struct Case {
    DWORD style;
    bool childRepainted;
    uint32_t childPixelAfterParentDraw;
  };
  // Without the clip style the blue fill covers the child at (60, 60). With it the child's white
  // stays.
  const Case cases[] = {{0, true, 0x0000FFu}, {WS_CLIPCHILDREN, false, 0xFFFFFFu}};
  for (const Case& c : cases) {
    // Starts each case on a clean state, which is why the recorded set and the class are set again
    // below.
    SetUp();
    Recorded() = {WM_PAINT};
    RegisterRecordingClass("White", static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HWND parent = Make("parent", WS_POPUP | WS_VISIBLE | c.style, 0, 0, 300, 300, nullptr, 0, "White");
    Make("child", WS_CHILD | WS_VISIBLE, 50, 50, 100, 100, parent, 1, "White");
    Pump();
    size_t mark = Log().size();
    InvalidateRect(parent, nullptr, FALSE);
    Pump();
    bool childPainted = false;
    // Looks for the entry anywhere, since only its presence matters here, not the order.
    for (const std::string& s : Since(mark)) childPainted |= s == "child paint";
    EXPECT_EQ(childPainted, c.childRepainted) << "style " << c.style;
    HDC dc = GetDC(parent);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT all{0, 0, 300, 300};
    FillRect(dc, &all, blue);
    DeleteObject(blue);
    ReleaseDC(parent, dc);
    EXPECT_EQ(Pixel(60, 60), c.childPixelAfterParentDraw) << "style " << c.style;
    // This point lies outside the child, so the fill must show for both styles.
    EXPECT_EQ(Pixel(10, 10), 0x0000FFu);
  }
}

TEST_F(UserTest, PaintIsProducedOnlyWhenNothingElseIsPending) {
  Recorded() = {WM_PAINT, WM_COMMAND};
  HWND w = Make("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  Pump();
  // Invalidated before the commands are posted, yet the paint must come after both.
  InvalidateRect(w, nullptr, FALSE);
  PostMessageA(w, WM_COMMAND, 1, 0);
  PostMessageA(w, WM_COMMAND, 2, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_COMMAND));
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.wParam, 1u) << "PM_NOREMOVE left it for GetMessage";
  DispatchMessageA(&msg);
  Pump();
  // Counted from the end because the log also holds the paint of the first Pump.
  size_t n = Log().size();
  ASSERT_GE(n, 3u);
  EXPECT_EQ(Log()[n - 3], "w command 1 0");
  EXPECT_EQ(Log()[n - 2], "w command 2 0");
  EXPECT_EQ(Log()[n - 1], "w paint");
  // Not validated: WM_PAINT stays.
  CurrentHook() = [](HWND, UINT m, WPARAM, LPARAM, LRESULT*) { return m == WM_PAINT; };
  InvalidateRect(w, nullptr, FALSE);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
  // The hook claimed to handle WM_PAINT without validating, and PM_REMOVE does not take it away
  // either, so the same paint is produced again until ValidateRect.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
  ValidateRect(w, nullptr);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(UserTest, SetCursorComesBeforeEachMouseMessageAndGoesToTheParentFirst) {
  Recorded() = {WM_SETCURSOR, WM_MOUSEMOVE, WM_LBUTTONDOWN};
  HWND parent = Make("parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
  Make("child", WS_CHILD | WS_VISIBLE, 50, 50, 100, 100, parent, 1);
  Pump();
  Log().clear();
  tsy::user::PostMouseMove(60, 70);
  tsy::user::PostMouseButton(MouseButton::Left, true);
  Pump();
  // The child gets WM_SETCURSOR first, and its default handling passes it on to the parent. 1 is
  // HTCLIENT, and 512 and 513 are the move and the button press. The point (60, 70) is (10, 20) in
  // a child placed at (50, 50).
  EXPECT_EQ(Log(),
            (std::vector<std::string>{"child setcursor 1 512", "parent setcursor 1 512", "child mousemove 10 20",
                                      "child setcursor 1 513", "parent setcursor 1 513", "child lbuttondown 10 20"}));
}

// Moves that wait in the queue with nothing between them collapse into one that carries the last
// position.
TEST_F(UserTest, ConsecutiveMovesMerge) {
  Recorded() = {WM_MOUSEMOVE};
  Make("w", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
  Pump();
  Log().clear();
  tsy::user::PostMouseMove(10, 10);
  tsy::user::PostMouseMove(20, 20);
  tsy::user::PostMouseMove(30, 30);
  Pump();
  EXPECT_EQ(Log(), std::vector<std::string>{"w mousemove 30 30"});
}

TEST_F(UserTest, CapturedMouseMessagesUseSignedClientCoordinates) {
  Recorded() = {WM_MOUSEMOVE, WM_SETCURSOR, WM_CAPTURECHANGED, WM_LBUTTONUP};
  HWND parent = Make("parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
  HWND child = Make("child", WS_CHILD | WS_VISIBLE, 50, 50, 100, 100, parent, 1);
  Pump();
  EXPECT_EQ(SetCapture(child), nullptr);
  // Returns the previous holder, here the child itself, as it captured on the line before.
  EXPECT_EQ(SetCapture(child), child);
  Log().clear();
  // Outside the child at (50, 50): 5 - 50 = -45 and 250 - 50 = 200. Read as unsigned words, the
  // -45 would become a large positive number.
  tsy::user::PostMouseMove(5, 250);
  tsy::user::PostMouseButton(MouseButton::Left, false);
  Pump();
  EXPECT_EQ(Log(), (std::vector<std::string>{"child mousemove -45 200", "child lbuttonup -45 200"}))
      << "no WM_SETCURSOR while captured";
  Log().clear();
  EXPECT_TRUE(ReleaseCapture());
  // No Pump comes between the release and this check, so the message must have been sent directly
  // and not posted.
  EXPECT_EQ(Log(), std::vector<std::string>{"child capturechanged"});
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(UserTest, MouseLeaveIsPostedOnceOnLeaving) {
  Recorded() = {WM_MOUSELEAVE};
  HWND parent = Make("parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
  HWND child = Make("child", WS_CHILD | WS_VISIBLE, 50, 50, 100, 100, parent, 1);
  Pump();
  // The size field is wrong by 4 bytes, which alone must cause the refusal; the other fields are
  // valid.
  TRACKMOUSEEVENT bad{sizeof(TRACKMOUSEEVENT) + 4, TME_LEAVE, child, 1};
  SetLastError(0);
  EXPECT_FALSE(TrackMouseEvent(&bad));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  // Brings the pointer over the child before tracking starts, as otherwise the leave would be
  // posted at once.
  tsy::user::PostMouseMove(60, 60);
  Pump();
  TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, child, 1};
  ASSERT_TRUE(TrackMouseEvent(&tme));
  tsy::user::PostMouseMove(70, 70);
  Pump();
  EXPECT_TRUE(Log().empty());
  // Leaving while captured still counts.
  SetCapture(child);
  tsy::user::PostMouseMove(200, 200);
  Pump();
  // A second move outside must add nothing, because one request yields one WM_MOUSELEAVE.
  tsy::user::PostMouseMove(210, 210);
  Pump();
  EXPECT_EQ(Log(), std::vector<std::string>{"child mouseleave"});
  ReleaseCapture();
  // Not over the window at the call: posted at once.
  Log().clear();
  // The pointer still rests at (210, 210), outside the child, and tracking has to be asked for
  // again after each leave.
  ASSERT_TRUE(TrackMouseEvent(&tme));
  Pump();
  EXPECT_EQ(Log(), std::vector<std::string>{"child mouseleave"});
}

TEST_F(UserTest, FocusMovesAndKeysGoToTheFocusWindow) {
  Recorded() = {WM_SETFOCUS, WM_KILLFOCUS, WM_KEYDOWN, WM_KEYUP, WM_CHAR};
  HWND main = Make("main", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
  HWND a = Make("a", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, main, 1);
  Pump();
  Log().clear();
  // SetFocus returns the window that had the focus before, so the two calls also confirm each
  // other.
  EXPECT_EQ(SetFocus(a), main);
  EXPECT_EQ(GetFocus(), a);
  EXPECT_EQ(SetFocus(main), a);
  EXPECT_EQ(Log(), (std::vector<std::string>{"main killfocus", "a setfocus", "a killfocus", "main setfocus"}));
  Log().clear();
  tsy::user::PostKey(VK_RETURN, true);
  tsy::user::PostKey(VK_RETURN, false);
  // No Shift is down, so key 81 gives the character 113, a small q. Without a release no keyup
  // follows.
  tsy::user::PostKey('Q', true);
  Pump();
  // WM_CHAR comes from TranslateMessage inside Pump and must arrive ahead of the release already
  // waiting in the queue.
  EXPECT_EQ(Log(), (std::vector<std::string>{"main keydown 13", "main char 13", "main keyup 13", "main keydown 81",
                                             "main char 113"}));
  // The focus window goes, its parent gets the focus.
  SetFocus(a);
  DestroyWindow(a);
  EXPECT_EQ(GetFocus(), main);
}

TEST_F(UserTest, ActivationMessagesComeInTheDocumentedOrder) {
  Recorded() = {WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS};
  HWND main = Make("main", WS_POPUP, 0, 0, 300, 300);
  ShowWindow(main, SW_SHOWNORMAL);
  // Read without a Pump, so ShowWindow has to send these itself before it returns.
  EXPECT_EQ(Log(),
            (std::vector<std::string>{"main activateapp 1", "main ncactivate 1", "main activate 1", "main setfocus"}));
  Log().clear();
  // A change of the application's activation goes through the queue, so it takes effect only in
  // Pump.
  tsy::user::PostAppActivation(false);
  Pump();
  // Not the reverse of activation: WM_ACTIVATEAPP follows the window's own messages here, and the
  // focus goes last.
  EXPECT_EQ(Log(),
            (std::vector<std::string>{"main ncactivate 0", "main activate 0", "main activateapp 0", "main killfocus"}));
  EXPECT_EQ(GetFocus(), nullptr);
  Log().clear();
  tsy::user::PostAppActivation(true);
  Pump();
  EXPECT_EQ(Log(),
            (std::vector<std::string>{"main activateapp 1", "main ncactivate 1", "main activate 1", "main setfocus"}));
}

TEST_F(UserTest, WaitMessageWaitsForSomethingNew) {
  HWND w = Make("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  Pump();
  PostMessageA(w, WM_USER, 0, 0);
  MSG msg;
  // Looking at the message without removing it marks it as seen. WaitMessage must then sleep
  // although the queue is not empty.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  std::atomic<bool> second{false};
  std::thread poster([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Set before posting, so a wait that ends because of the new message finds it true. One that
    // returned too early would find it false.
    second = true;
    PostMessageA(w, WM_USER + 1, 0, 0);
  });
  EXPECT_TRUE(WaitMessage());
  EXPECT_TRUE(second) << "the message already seen did not count";
  // The thread uses locals of this test and must finish before they go.
  poster.join();
  // Input from another thread wakes it too.
  Pump();
  std::thread mover([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    tsy::user::PostMouseMove(5, 5);
  });
  EXPECT_TRUE(WaitMessage());
  mover.join();
}

// The three are queued in an order unlike the expected one, so the result shows the priority:
// posted message, quit, input.
TEST_F(UserTest, QuitComesAfterPostedMessagesAndBeforeInput) {
  HWND w = Make("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  Pump();
  tsy::user::PostMouseMove(5, 5);
  PostQuitMessage(4);
  PostMessageA(w, WM_USER, 0, 0);
  MSG msg;
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
  EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 4u);
  // Quit is delivered once, and the queue goes on working behind it.
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_MOUSEMOVE));
}

LRESULT CALLBACK Wrapper(HWND hwnd, UINT m, WPARAM wp, LPARAM lp);
// The procedure that Wrapper hands messages on to. It must be set before a message reaches
// Wrapper.
WNDPROC g_previous;
int g_wrapped;
// Counts WM_USER and passes everything on, so the window behaves as before. CallWindowProcA is the
// way to call a procedure obtained from SetWindowLongPtrA.
LRESULT CALLBACK Wrapper(HWND hwnd, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_USER) ++g_wrapped;
  return CallWindowProcA(g_previous, hwnd, m, wp, lp);
}

TEST_F(UserTest, SubclassingChainsThroughTheOldProcedure) {
  Recorded() = {WM_COMMAND};
  HWND w = Make("w", WS_POPUP, 0, 0, 10, 10);
  g_wrapped = 0;
  g_previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Wrapper)));
  EXPECT_EQ(g_previous, RecordingProc);
  EXPECT_EQ(GetWindowLongPtrA(w, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(Wrapper));
  // Counted by Wrapper but not logged, as MessageName knows no WM_USER. The command after it is
  // logged, which proves that the chain reaches RecordingProc.
  SendMessageA(w, WM_USER, 0, 0);
  SendMessageA(w, WM_COMMAND, 3, 0);
  EXPECT_EQ(g_wrapped, 1);
  EXPECT_EQ(Log(), std::vector<std::string>{"w command 3 0"});
  // Puts the old procedure back and gets the replaced one in return.
  EXPECT_EQ(SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_previous)),
            reinterpret_cast<LONG_PTR>(Wrapper));
}

TEST_F(UserTest, BadHandlesFailAsDocumented) {
  HWND w = Make("w", WS_POPUP, 0, 0, 10, 10);
  DestroyWindow(w);
  HWND wrong = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
  // Tries two kinds of bad handle: one that belonged to a window now destroyed and one made from
  // an arbitrary number.
  for (HWND h : {w, wrong}) {
    SetLastError(0);
    EXPECT_EQ(SendMessageA(h, WM_USER, 0, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(PostMessageA(h, WM_USER, 0, 0));
    RECT r;
    EXPECT_FALSE(GetClientRect(h, &r));
    EXPECT_EQ(SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Wrapper)), 0);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(DestroyWindow(h));
    EXPECT_FALSE(InvalidateRect(h, nullptr, FALSE));
    EXPECT_EQ(SetCapture(h), nullptr);
    EXPECT_EQ(SetFocus(h), nullptr);
    PAINTSTRUCT ps;
    EXPECT_EQ(BeginPaint(h, &ps), nullptr);
    EXPECT_EQ(GetDC(h), nullptr);
  }
  // Addressed to the destroyed window, so dispatching must return 0 without calling a procedure.
  MSG msg{w, WM_USER, 0, 0, 0, {0, 0}};
  EXPECT_EQ(DispatchMessageA(&msg), 0);
  // A message to nobody is a thread message.
  EXPECT_TRUE(PostMessageA(nullptr, WM_USER + 5, 0, 0));
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, nullptr);
  // With no window there is no procedure to call, so dispatching gives 0 again.
  EXPECT_EQ(DispatchMessageA(&msg), 0);
}

TEST_F(UserTest, HandlesFitIn32BitsAndGeometryConverts) {
  HWND parent = Make("parent", WS_POPUP | WS_VISIBLE, 100, 50, 300, 300);
  HWND child = Make("child", WS_CHILD | WS_VISIBLE, 90, 90, 0, 0, parent, 3);
  // Below 2^31 a handle survives being stored in a signed 32-bit integer and read back.
  EXPECT_LT(reinterpret_cast<uintptr_t>(child), 0x80000000u);
  // The child starts with size 0 and gets its real size here. Its position counts from the parent
  // at (100, 50), so on the screen it stands at (190, 140).
  EXPECT_TRUE(MoveWindow(child, 90, 90, 844, 588, TRUE));
  RECT r;
  GetWindowRect(child, &r);
  EXPECT_EQ(r.left, 190);
  EXPECT_EQ(r.top, 140);
  EXPECT_EQ(r.right, 190 + 844);
  GetClientRect(child, &r);
  EXPECT_EQ(r.right, 844);
  POINT p{0, 0};
  ClientToScreen(child, &p);
  EXPECT_EQ(p.x, 190);
  // Back through the parent instead of the child: 190 - 100 = 90, the child's x within its parent.
  ScreenToClient(parent, &p);
  EXPECT_EQ(p.x, 90);
  EXPECT_EQ(GetParent(child), parent);
  EXPECT_EQ(GetDlgCtrlID(child), 3);
  EXPECT_EQ(GetDlgItem(parent, 3), child);
}

TEST_F(UserTest, ShowCursorCountsAndSetCursorPosQueuesAMove) {
  Recorded() = {WM_MOUSEMOVE};
  Make("w", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768);
  Pump();
  // The counter starts at 0 and each call returns the new value, so two hides and two shows end at
  // 0 again.
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(ShowCursor(FALSE), -2);
  EXPECT_EQ(ShowCursor(TRUE), -1);
  EXPECT_EQ(ShowCursor(TRUE), 0);
  Log().clear();
  // Moving the pointer from the program queues a mouse move just as real input does, so the window
  // hears of it in Pump.
  SetCursorPos(300, 200);
  Pump();
  EXPECT_EQ(Log(), std::vector<std::string>{"w mousemove 300 200"});
  RECT clip{0, 0, 100, 100};
  ClipCursor(&clip);
  tsy::user::PostMouseMove(500, 500);
  Pump();
  POINT p;
  GetCursorPos(&p);
  // The right and bottom edges of the clip rectangle are exclusive, so 500 is held at 99 and not
  // at 100.
  EXPECT_EQ(p.x, 99);
  EXPECT_EQ(p.y, 99);
  ClipCursor(nullptr);
  tsy::user::PostMouseMove(500, 500);
  Pump();
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 500);
}

}  // namespace

namespace {

TEST_F(UserTest, MinimiseAndRestore) {
  HWND w = Make("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  Pump();
  EXPECT_FALSE(IsIconic(w));
  // ShowWindow returns whether the window was visible before. A minimised window still counts as
  // visible, so the restore below returns TRUE too.
  EXPECT_TRUE(ShowWindow(w, SW_MINIMIZE));
  EXPECT_TRUE(IsIconic(w));
  EXPECT_TRUE(ShowWindow(w, SW_RESTORE));
  EXPECT_FALSE(IsIconic(w));
  EXPECT_TRUE(SetForegroundWindow(w));
  EXPECT_EQ(GetActiveWindow(), w);
  // EnableWindow returns whether the window was disabled before the call, not whether it
  // succeeded.
  EXPECT_FALSE(EnableWindow(w, FALSE)) << "it was enabled";
  EXPECT_TRUE(EnableWindow(w, TRUE)) << "it was disabled";
  EXPECT_FALSE(tsy::user::IsRemoteWindow(w));
}

TEST_F(UserTest, ModalLoopCancelsTheMouseCapture) {
  Recorded() = {WM_CANCELMODE, WM_CAPTURECHANGED};
  HWND owner = Make("owner", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768);
  Pump();
  SetCapture(owner);
  // Queued before the dialog opens so that its loop ends at once, since the procedure below never
  // calls EndDialog.
  PostQuitMessage(0);
  // The zero fill supplies an item count of 0 and the empty menu, class and title.
  std::vector<WORD> t(64, 0);
  auto* header = reinterpret_cast<DLGTEMPLATE*>(t.data());
  header->style = WS_POPUP;
  header->cx = 10;
  header->cy = 10;
  DialogBoxIndirectParamA(
      nullptr, header, owner, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  // The second one comes from disabling the owner.
  EXPECT_EQ(Log(), (std::vector<std::string>{"owner cancelmode", "owner capturechanged", "owner cancelmode"}));
  EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace

namespace {

TEST_F(UserTest, SettledWhileBlockedInAMessageCall) {
  HWND w = Make("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  Pump();
  std::atomic<bool> settled{false};
  // The driver waits until the test's thread sleeps in GetMessageA, asks whether things are
  // settled, and only then posts the message that wakes it. Without that post the test would never
  // go on.
  std::thread driver([&] {
    while (!tsy::user::Idle().blocked) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Already blocked before the driver asks: that is settled.
    settled = tsy::user::WaitUntilSettled(2000);
    PostMessageA(w, WM_USER, 0, 0);
  });
  MSG msg;
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
  // Joined before the flag is read, so the driver's answer is final.
  driver.join();
  EXPECT_TRUE(settled);
  // Input not yet handled is not settled.
  tsy::user::PostMouseMove(10, 10);
  // This thread does not pump while it waits, so the move stays unhandled and the wait has to give
  // up after its 50 ms.
  EXPECT_FALSE(tsy::user::WaitUntilSettled(50));
  Pump();
}

}  // namespace
