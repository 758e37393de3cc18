// Dialogs from memory templates and message boxes on the screen.
#include <cstdlib>

#include "Harness.h"
#include "backend/headless/Headless.h"
#include "tsy_test.h"

using namespace harness;

namespace {

// A template written the way the program writes its dialogs: WS_POPUP, no font, UTF-16 "BUTTON" items.
struct Item {
  // Position and size are in dialog units, relative to the dialog's client area. With base units
  // of 8 x 16 pixels both axes double, so an x of 57 lands at pixel 114.
  short x, y, cx, cy;
  WORD id;
  // WS_CHILD is added by BuildTemplate, but WS_VISIBLE has to be given here or the button stays
  // hidden.
  DWORD style;
};

// Lays out a DLGTEMPLATE and its items in one block of 16-bit words. The result owns the memory,
// so it must stay alive until the dialog call that reads it has returned.
std::vector<WORD> BuildTemplate(short cx, short cy, const std::vector<Item>& items, DWORD style = WS_POPUP) {
  // The zero fill does part of the work: the words for menu, class and title, and the extended
  // styles, are never written below and must read as 0.
  std::vector<WORD> t(2048, 0);
  auto* header = reinterpret_cast<DLGTEMPLATE*>(t.data());
  header->style = style;
  header->cdit = static_cast<WORD>(items.size());
  header->cx = cx;
  header->cy = cy;
  // The 18-byte header is 9 words and the three empty ones make 12, so the first item starts at
  // byte 24. DialogCreationFailureIsMinusOne relies on that offset.
  WORD* p = reinterpret_cast<WORD*>(header + 1) + 3;  // no menu, class, title
  for (const Item& item : items) {
    // An item takes 9 words of structure, 7 for the class, 4 for the text and 1 for the empty
    // creation data, 21 in all. The first ends at word 33, and (33 + 1) & ~1 moves the second to
    // 34; an even index stays as it is.
    p = t.data() + ((p - t.data() + 1) & ~1);  // DWORD boundary (WORD index even)
    auto* it = reinterpret_cast<DLGITEMTEMPLATE*>(p);
    it->style = item.style | WS_CHILD;
    it->x = item.x;
    it->y = item.y;
    it->cx = item.cx;
    it->cy = item.cy;
    it->id = item.id;
    p = reinterpret_cast<WORD*>(it + 1);
    // The end test comes after the copy, so the terminating zero word is written too; the reader
    // needs it to find the text that follows.
    for (const char* s = "BUTTON";; ++s) {
      *p++ = static_cast<WORD>(*s);
      if (!*s) break;
    }
    for (const char* s = "&OK";; ++s) {
      *p++ = static_cast<WORD>(*s);
      if (!*s) break;
    }
    *p++ = 0;
  }
  return t;
}

// What one dialog run should do and what it saw. TestDialogProc fills it through g_run, and the
// test reads it once the dialog call has returned.
struct DialogRun {
  // Both callbacks may be left empty; the procedure tests them before calling.
  std::function<void(HWND)> onInit;
  std::function<void(HWND, WPARAM)> onCommand;
  RECT client{};
  // Relative to the dialog's client area, not the screen. Stays all zero when the template has no
  // control 1.
  RECT button{};
  // The whole wParam of each WM_COMMAND in order of arrival, including the one that ends the
  // dialog.
  std::vector<WPARAM> commands;
};
// Must point to a live DialogRun before a dialog with TestDialogProc opens, since the procedure
// dereferences it unchecked. The runs are locals, so each test sets it anew.
DialogRun* g_run;

// Records the geometry on WM_INITDIALOG and each command on WM_COMMAND, giving the test's callback
// its turn after the recording. Commands 1 and 2 then end the dialog with their own number as its
// result.
INT_PTR CALLBACK TestDialogProc(HWND dlg, UINT m, WPARAM wp, LPARAM) {
  switch (m) {
    case WM_INITDIALOG:
      GetClientRect(dlg, &g_run->client);
      if (HWND b = GetDlgItem(dlg, 1)) {
        GetWindowRect(b, &g_run->button);
        // GetWindowRect answers in screen coordinates. Subtracting the screen position of the
        // client origin makes the rectangle independent of where the dialog was placed.
        POINT o{0, 0};
        ClientToScreen(dlg, &o);
        OffsetRect(&g_run->button, -o.x, -o.y);
      }
      if (g_run->onInit) g_run->onInit(dlg);
      // TRUE leaves the choice of the focus to the dialog manager, which
      // InitDialogTrueFocusesTheFirstTabStop checks.
      return TRUE;
    case WM_COMMAND:
      g_run->commands.push_back(wp);
      if (g_run->onCommand) g_run->onCommand(dlg, wp);
      // Compares the whole wParam, so a notification code in the high word keeps the dialog open
      // even when the id is 1 or 2.
      if (wp == 1 || wp == 2) {
        EndDialog(dlg, static_cast<INT_PTR>(wp));
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

TEST_F(UserTest, ProgramTemplateOpensAtItsPixelSize) {
  // A horizontal unit is a quarter of 8 pixels and a vertical one an eighth of 16, so both are 2
  // pixels and 180 units give the 360 expected below.
  EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(8, 16));
  HWND owner = Make("owner", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768);
  Pump();
  DialogRun run;
  g_run = &run;
  // The dialog call blocks until the dialog ends, so the key that ends it has to be queued from
  // inside, during initialisation.
  run.onInit = [](HWND) { tsy::user::PostKey(VK_RETURN, true); };
  std::vector<WORD> t = BuildTemplate(180, 180, {{57, 148, 64, 25, 1, WS_VISIBLE | BS_OWNERDRAW}});
  INT_PTR r = DialogBoxIndirectParamA(nullptr, reinterpret_cast<DLGTEMPLATE*>(t.data()), owner, TestDialogProc, 0);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(run.client.right, 360);
  EXPECT_EQ(run.client.bottom, 360);
  // The button's units doubled: 57 to 114, 148 to 296, 64 to 128 and 25 to 50.
  EXPECT_EQ(run.button.left, 114);
  EXPECT_EQ(run.button.top, 296);
  EXPECT_EQ(run.button.right - run.button.left, 128);
  EXPECT_EQ(run.button.bottom - run.button.top, 50);
  EXPECT_TRUE(IsWindowEnabled(owner));
}

// Each case presses one key and then Escape. The exact list of commands shows both what the key
// produced and that nothing else reached the procedure.
TEST_F(UserTest, DialogKeysGiveTheDocumentedCommands) {
  struct Case {
    const char* name;
    UINT key;
    std::vector<Item> items;
    std::vector<WPARAM> commands;
    INT_PTR result;
  };
  // In the last case Enter leaves no trace because control 1 is disabled. The single IDCANCEL
  // comes from the closing Escape, hence the result 2.
  const Case cases[] = {
      {"enter is IDOK", VK_RETURN, {{57, 148, 64, 25, 1, WS_VISIBLE | BS_OWNERDRAW}}, {MAKEWPARAM(IDOK, 0)}, 1},
      {"escape is IDCANCEL without a control 2",
       VK_ESCAPE,
       {{57, 148, 64, 25, 1, WS_VISIBLE | BS_OWNERDRAW}},
       {MAKEWPARAM(IDCANCEL, 0)},
       2},
      {"enter with a disabled control 1 does nothing",
       VK_RETURN,
       {{57, 148, 64, 25, 1, WS_VISIBLE | WS_DISABLED | BS_OWNERDRAW}, {98, 144, 64, 25, 2, WS_VISIBLE | BS_OWNERDRAW}},
       {MAKEWPARAM(IDCANCEL, 0)},
       2},
  };
  HWND owner = Make("owner", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768);
  Pump();
  for (const Case& c : cases) {
    DialogRun run;
    // A fresh run for each case keeps the commands of one from counting in the next.
    g_run = &run;
    UINT key = c.key;
    // Escape closes the dialog whatever happened before.
    run.onInit = [key](HWND) {
      tsy::user::PostKey(key, true);
      tsy::user::PostKey(key, false);
      tsy::user::PostKey(VK_ESCAPE, true);
    };
    std::vector<WORD> t = BuildTemplate(180, 180, c.items);
    INT_PTR r = DialogBoxIndirectParamA(nullptr, reinterpret_cast<DLGTEMPLATE*>(t.data()), owner, TestDialogProc, 0);
    EXPECT_EQ(r, c.result) << c.name;
    EXPECT_EQ(run.commands, c.commands) << c.name;
  }
}

// Runs a chain through the modal loop: initialisation invalidates the other window, its WM_PAINT
// reaches the hook, and the hook posts the command that ends the dialog. If the loop did not paint
// other windows, the dialog would not end.
TEST_F(UserTest, OwnerIsDisabledWhileOtherWindowsKeepPainting) {
  Recorded() = {WM_PAINT};
  HWND owner = Make("owner", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768);
  HWND other = Make("other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  Pump();
  DialogRun run;
  g_run = &run;
  // Both flags start at the opposite of the expected value, so a callback that never ran fails the
  // test.
  bool ownerEnabledInside = true;
  bool dialogVisibleAtInit = true;
  size_t mark = 0;
  HWND dialog = nullptr;
  run.onInit = [&](HWND dlg) {
    // Setting this arms the hook; paints before the dialog exists are ignored.
    dialog = dlg;
    dialogVisibleAtInit = IsWindowVisible(dlg);
    // Taken before the invalidation, so only paints during or after the dialog count, not those of
    // the first Pump.
    mark = Log().size();
    InvalidateRect(other, nullptr, FALSE);
  };
  // The other window's paint ends the dialog.
  CurrentHook() = [&](HWND hwnd, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (hwnd == other && m == WM_PAINT && dialog) {
      ownerEnabledInside = IsWindowEnabled(owner);
      PostMessageA(dialog, WM_COMMAND, 1, 0);
      // Disarms the hook so that a second paint does not post the command again.
      dialog = nullptr;
    }
    // The message goes on to DefWindowProcA, which validates the window. Claiming it as handled
    // would leave the area invalid and WM_PAINT would keep coming.
    return false;
  };
  std::vector<WORD> t = BuildTemplate(180, 180, {{57, 148, 64, 25, 1, WS_VISIBLE | BS_OWNERDRAW}});
  INT_PTR r = DialogBoxIndirectParamA(nullptr, reinterpret_cast<DLGTEMPLATE*>(t.data()), owner, TestDialogProc, 0);
  EXPECT_EQ(r, 1);
  EXPECT_FALSE(dialogVisibleAtInit) << "a template without WS_VISIBLE is shown later";
  EXPECT_FALSE(ownerEnabledInside);
  EXPECT_TRUE(IsWindowEnabled(owner));
  bool otherPainted = false;
  for (const std::string& s : Since(mark)) otherPainted |= s == "other paint";
  EXPECT_TRUE(otherPainted);
}

// A modal loop that meets WM_QUIT must end, enable the owner again and put the quit back for the
// outer loop with its exit code.
TEST_F(UserTest, QuitDuringAModalLoopEndsItAndIsReposted) {
  HWND owner = Make("owner", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768);
  Pump();
  DialogRun run;
  g_run = &run;
  run.onInit = [](HWND) { PostQuitMessage(5); };
  std::vector<WORD> t = BuildTemplate(180, 180, {{57, 148, 64, 25, 1, WS_VISIBLE | BS_OWNERDRAW}});
  INT_PTR r = DialogBoxIndirectParamA(nullptr, reinterpret_cast<DLGTEMPLATE*>(t.data()), owner, TestDialogProc, 0);
  // No EndDialog took place, so the result is 0 and not one of the command numbers.
  EXPECT_EQ(r, 0);
  EXPECT_TRUE(IsWindowEnabled(owner));
  MSG msg;
  // GetMessageA returns 0 only for WM_QUIT, and the 5 in wParam shows that the exit code survived
  // the repost.
  EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(UserTest, DialogCreationFailureIsMinusOne) {
  HWND owner = Make("owner", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768);
  std::vector<WORD> t = BuildTemplate(180, 180, {{57, 148, 64, 25, 1, WS_VISIBLE}});
  // An item of a class nobody registered.
  WORD* cls = reinterpret_cast<WORD*>(reinterpret_cast<uint8_t*>(t.data()) + 24 + sizeof(DLGITEMTEMPLATE));
  // The class name follows the item's 18 bytes, at byte 42. Changing its first letter turns
  // "BUTTON" into "ZUTTON".
  cls[0] = 'Z';
  DialogRun run;
  g_run = &run;
  // -1 tells a failed creation from a dialog that ran and returned 0. The owner must not be left
  // disabled either.
  EXPECT_EQ(DialogBoxIndirectParamA(nullptr, reinterpret_cast<DLGTEMPLATE*>(t.data()), owner, TestDialogProc, 0), -1);
  EXPECT_TRUE(IsWindowEnabled(owner));
}

// Message boxes on the screen need a backend.
class MessageBoxTest : public UserTest {
 protected:
  // The base must run first: it sets the backend to null, which would undo the headless one set
  // here.
  void SetUp() override {
    UserTest::SetUp();
    tsy::user::SetBackend(&tsy::backend::headless::Backend());
    tsy::test::ResetMessageBoxes();
  }
};

struct BoxCase {
  const char* name;
  UINT type;
  // Queued before the box opens, each as a press and a release. Empty when the case answers by a
  // click.
  std::vector<UINT> keys;
  int clickButton;  // -1: none; else the index of the button to click
  int answer;
};

TEST_F(MessageBoxTest, KeysAndButtonsAnswer) {
  const BoxCase cases[] = {
      {"ok: enter", MB_OK, {VK_RETURN}, -1, IDOK},
      {"ok: escape", MB_OK, {VK_ESCAPE}, -1, IDOK},
      {"ok cancel: enter", MB_OKCANCEL, {VK_RETURN}, -1, IDOK},
      {"ok cancel: escape", MB_OKCANCEL, {VK_ESCAPE}, -1, IDCANCEL},
      {"yes no: escape does nothing, enter is yes", MB_YESNO, {VK_ESCAPE, VK_RETURN}, -1, IDYES},
      {"ok cancel: click cancel", MB_OKCANCEL | MB_ICONHAND, {}, 1, IDCANCEL},
      {"ok cancel: click ok", MB_OKCANCEL, {}, 0, IDOK},
  };
  HWND owner = Make("owner", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768);
  Pump();
  for (const BoxCase& c : cases) {
    // MessageBoxA blocks until it is answered, so the keys wait in the queue for its loop to pick
    // up.
    for (UINT k : c.keys) {
      tsy::user::PostKey(k, true);
      tsy::user::PostKey(k, false);
    }
    // Static because the timer callback is a plain function pointer: its lambda cannot capture,
    // but it can name statics.
    static int clickIndex;
    static size_t buttons;
    clickIndex = c.clickButton;
    // The mask removes icon bits such as MB_ICONHAND. Every type in the table other than MB_OK has
    // two buttons.
    buttons = (c.type & MB_TYPEMASK) == MB_OK ? 1 : 2;
    UINT_PTR timer = 0;
    if (c.clickButton >= 0) {
      // Once the box is up: click the middle of the chosen button (75 x 23, 8 apart, 12 from the bottom).
      timer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
        HWND box = GetActiveWindow();
        RECT r;
        // Returning before KillTimer leaves the timer running, so the next tick tries again.
        if (!GetWindowRect(box, &r)) return;
        KillTimer(nullptr, id);
        // Two buttons take 2 * 75 + 8 = 158 pixels, a row centred in the box. The step from one
        // button to the next is 75 + 8 = 83, and 37 and 11 are half a button's width and height.
        int total = static_cast<int>(buttons) * 75 + (static_cast<int>(buttons) - 1) * 8;
        int x = r.left + (r.right - r.left - total) / 2 + clickIndex * 83 + 37;
        int y = r.bottom - 12 - 11;
        tsy::user::PostMouseMove(x, y);
        tsy::user::PostMouseButton(tsy::user::MouseButton::Left, true);
        tsy::user::PostMouseButton(tsy::user::MouseButton::Left, false);
      });
    }
    int answer = MessageBoxA(owner, "Some text that is long enough to be wrapped, perhaps.", "Caption", c.type);
    // Covers a box that closed before the callback stopped its timer; for a timer already gone the
    // call merely fails.
    if (timer) KillTimer(nullptr, timer);
    EXPECT_EQ(answer, c.answer) << c.name;
    EXPECT_TRUE(IsWindowEnabled(owner)) << c.name;
    // Empties the queue so that a leftover message cannot answer the next case's box.
    Pump();
  }
  // Asserted because the next lines index the first record. The count holds only because SetUp
  // cleared the records.
  ASSERT_EQ(tsy::test::MessageBoxes().size(), std::size(cases));
  EXPECT_EQ(tsy::test::MessageBoxes()[0].caption, "Caption");
  EXPECT_EQ(tsy::test::MessageBoxes()[0].owner, owner);
}

TEST_F(MessageBoxTest, BoxIsDrawnCentredAndTheScreenIsRepaintedAfter) {
  RegisterRecordingClass("Gray", static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  HWND owner = Make("owner", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, nullptr, 0, "Gray");
  Pump();
  uint32_t centreDuring = 0;
  static uint32_t* seen;
  // The callback cannot capture, so it reaches the local result through a static pointer.
  seen = &centreDuring;
  SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    *seen = Pixel(512, 372);
    // Posted after the pixel is read, so the box cannot close before the sample is taken.
    tsy::user::PostKey(VK_RETURN, true);
  });
  EXPECT_EQ(MessageBoxA(owner, "Centred", "Box", MB_OK), IDOK);
  // The owner's repaint is an ordinary WM_PAINT, so it must be pumped before the screen is read
  // again.
  Pump();
  EXPECT_NE(centreDuring, 0x808080u) << "the box covers the centre";
  EXPECT_EQ(Pixel(512, 372), 0x808080u) << "the owner repainted what the box covered";
}

// What the real window is asked to show, as the backend sees it.
class ShowRecorder final : public tsy::user::Backend {
 public:
  // One entry for each call that shows or hides something, in order, for example "alone Error
  // centred small".
  std::vector<std::string> calls;
  // Waiting and waking go to the headless backend, so message loops still block and wake while
  // this recorder is set.
  void Wait(int timeoutMs) override { tsy::backend::headless::Backend().Wait(timeoutMs); }
  void Wake() override { tsy::backend::headless::Backend().Wake(); }
  bool SetDisplayMode(int, int, int) override { return true; }
  void RestoreDisplayMode() override {}
  void ShowMain(bool shown) override { calls.push_back(shown ? "main" : "main gone"); }
  void ShowAlone(HWND window) override {
    RECT r;
    char title[64] = "";
    GetWindowRect(window, &r);
    GetWindowTextA(window, title, sizeof title);
    // The sum of two opposite edges is twice the centre, 1024 or 768 when exact. An odd size
    // cannot be centred exactly, so a difference of 1 is allowed.
    bool centred = std::abs(r.left + r.right - 1024) <= 1 && std::abs(r.top + r.bottom - 768) <= 1;
    calls.push_back(std::string("alone ") + title + (centred ? " centred" : " off centre") +
                    (r.right - r.left < 1024 && r.bottom - r.top < 768 ? " small" : " screen-sized"));
  }
};

TEST_F(MessageBoxTest, TheRealWindowShowsABoxAloneUntilTheMainWindowShows) {
  ShowRecorder recorder;
  tsy::user::SetBackend(&recorder);
  // Queues the answer first, so the box closes by itself and the call returns.
  auto answer = [](HWND owner) {
    tsy::user::PostKey(VK_RETURN, true);
    tsy::user::PostKey(VK_RETURN, false);
    return MessageBoxA(owner, "A file (/opt/x\\data005\\p0011.dat) is missing.", "Error", MB_OK | MB_ICONEXCLAMATION);
  };
  EXPECT_EQ(answer(nullptr), IDOK);
  // Created without WS_VISIBLE, so a box owned by it still has to be shown alone.
  HWND main = Make("main", WS_POPUP, 0, 0, 1024, 768);
  EXPECT_EQ(answer(main), IDOK);  // from the main window's WM_CREATE, before it shows
  ShowWindow(main, SW_SHOW);
  Pump();
  EXPECT_EQ(answer(main), IDOK);  // over the main window: nothing new to show
  ShowWindow(main, SW_HIDE);
  EXPECT_EQ(answer(main), IDOK);
  // Four boxes leave only three "alone" entries, because the one opened over the visible main
  // window adds none.
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"alone Error centred small", "alone Error centred small", "main",
                                                      "main gone", "alone Error centred small"}));
  // The recorder is a local, so it must be detached before it goes out of scope.
  tsy::user::SetBackend(nullptr);
}

TEST(ShownFileNames, PathsUnderTheFolderAreWrittenAsTheSystemWritesThem) {
  struct Case {
    const char* text;
    const char* folder;
    const char* shown;
  };
  // Backslashes change only in a path that starts with the folder followed by a separator, and
  // only up to the next space. So "/opt/t5x" is left alone and " \b" keeps its backslash, while a
  // space inside the folder's own name does no harm.
  const Case cases[] = {
      {"A file (/opt/t5\\data005\\p0011.dat) is missing.", "/opt/t5", "A file (/opt/t5/data005/p0011.dat) is missing."},
      {"/my games/t5\\save005\\page11.sav and /my games/t5\\options05.dta", "/my games/t5",
       "/my games/t5/save005/page11.sav and /my games/t5/options05.dta"},
      {"Not under it: /elsewhere\\a.dat", "/opt/t5", "Not under it: /elsewhere\\a.dat"},
      {"A longer name: /opt/t5x\\a.dat", "/opt/t5", "A longer name: /opt/t5x\\a.dat"},
      {"Ends at a space: /opt/t5\\a.dat \\b", "/opt/t5", "Ends at a space: /opt/t5/a.dat \\b"},
      {"The folder alone: /opt/t5", "/opt/t5", "The folder alone: /opt/t5"},
      {"No folder: a\\b", "", "No folder: a\\b"},
  };
  for (const Case& c : cases) EXPECT_EQ(tsy::user::ShownFileNames(c.text, c.folder), c.shown) << c.text;
}

}  // namespace

namespace {

TEST_F(UserTest, InitDialogTrueFocusesTheFirstTabStop) {
  HWND owner = Make("owner", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768);
  Pump();
  struct Case {
    DWORD secondStyle;
    int focusedId;  // 0: the dialog itself
  };
  // Without WS_TABSTOP on either button the focus stays on the dialog, reported as 0. With it on
  // the second button, control 2 gets the focus.
  const Case cases[] = {{WS_VISIBLE | BS_OWNERDRAW, 0}, {WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 2}};
  for (const Case& c : cases) {
    DialogRun run;
    g_run = &run;
    static int focused;
    // A value no case expects, so a command that never arrived is noticed.
    focused = -1;
    run.onCommand = nullptr;
    // The focus is set only after WM_INITDIALOG returns. A posted command is handled later, when
    // there is a result to look at.
    run.onInit = [](HWND dlg) { PostMessageA(dlg, WM_COMMAND, 50, 0); };
    run.onCommand = [](HWND dlg, WPARAM wp) {
      // Command 1, posted below to end the dialog, passes through here as well and must not
      // overwrite the result.
      if (wp != 50) return;
      HWND f = GetFocus();
      focused = f == dlg ? 0 : GetDlgCtrlID(f);
      PostMessageA(dlg, WM_COMMAND, 1, 0);
    };
    std::vector<WORD> t =
        BuildTemplate(180, 180, {{57, 148, 64, 25, 1, WS_VISIBLE | BS_OWNERDRAW}, {98, 144, 64, 25, 2, c.secondStyle}});
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, reinterpret_cast<DLGTEMPLATE*>(t.data()), owner, TestDialogProc, 0), 1);
    EXPECT_EQ(focused, c.focusedId);
  }
}

}  // namespace
