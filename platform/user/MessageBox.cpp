// Message boxes: always recorded for tests; drawn on the screen with a modal loop when a backend runs.
#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

#include "gdi/GdiInternal.h"
#include "kernel/KernelInternal.h"
#include "UserState.h"
#include "tsy_events.h"
#include "tsy_test.h"
#include "win32.h"

namespace {

// Keeps a log of message boxes for tests and, when a backend runs, draws the box and waits for an
// answer. MessageBoxA records the call, then returns a queued answer if there is one, IDOK without
// a backend, or the result of ShowOnScreen. ShowOnScreen lays out a Box, links it to its window
// through Boxes() and runs a modal loop; MessageBoxProc finds the Box by handle, paints it and
// turns input into a result through Finish, which sets the flag the loop is given. The log, the
// queued answers and the beep count share one State() object.
struct MessageBoxState {
  std::mutex lock;
  std::vector<tsy::test::MessageBoxRecord> shown;
  std::deque<int> answers;
  int beeps = 0;
};

MessageBoxState& State() {
  static MessageBoxState state;
  return state;
}

constexpr int kCaption = 22;
constexpr int kMargin = 12;
constexpr int kIcon = 32;
constexpr int kButtonW = 75;
constexpr int kButtonH = 23;
constexpr int kButtonGap = 8;

// Layout and input state of one open box. It is a local variable of ShowOnScreen, so it lives only
// as long as that call.
struct Box {
  std::string caption;
  std::vector<std::string> lines;
  std::vector<int> buttons;  // IDOK, IDCANCEL, ...
  UINT icon = 0;
  int width = 0, height = 0;
  int pressed = -1;  // index of the button held down
  // A held button is drawn as down only while this is true, so dragging off it lifts it and
  // dragging back presses it again.
  bool pressedInside = false;
  int result = 0;
  // The modal loop gets the address of this flag, and Finish sets it after storing the result.
  bool done = false;
};

// Holds pointers to Box objects on the stack of ShowOnScreen, so an entry must be erased before
// that call returns.
std::map<HWND, Box*>& Boxes() {
  static std::map<HWND, Box*> boxes;
  return boxes;
}

const char* ButtonLabel(int id) {
  switch (id) {
    case IDOK:
      return "OK";
    case IDCANCEL:
      return "Cancel";
    case IDABORT:
      return "Abort";
    case IDRETRY:
      return "Retry";
    case IDIGNORE:
      return "Ignore";
    case IDYES:
      return "Yes";
    case IDNO:
      return "No";
    default:
      return "";
  }
}

// The order matters: the first button answers Return and Space and gets the dark frame, and the
// last one is the fallback when the modal loop fails. An unknown type gets a lone OK button.
std::vector<int> ButtonsFor(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
      return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
      return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
      return {IDYES, IDNO};
    case MB_RETRYCANCEL:
      return {IDRETRY, IDCANCEL};
    default:
      return {IDOK};
  }
}

// Escape answers Cancel, or OK when OK is the only button; otherwise nothing (0).
int EscapeAnswer(const Box& box) {
  // Yes/No and Abort/Retry/Ignore have no Cancel, so they yield 0, which Finish ignores: Escape
  // leaves those boxes open.
  for (int id : box.buttons)
    if (id == IDCANCEL) return IDCANCEL;
  if (box.buttons.size() == 1 && box.buttons[0] == IDOK) return IDOK;
  return 0;
}

// Centres the row of buttons and hangs it from the bottom edge. With two buttons in a box 184
// wide, the row takes 2 * 75 + 8 = 158, so they start at x = 13 and x = 96. Paint and HitButton
// both use this, which keeps drawing and clicking in step.
RECT ButtonRect(const Box& box, size_t i) {
  int n = static_cast<int>(box.buttons.size());
  int total = n * kButtonW + (n - 1) * kButtonGap;
  int x = (box.width - total) / 2 + static_cast<int>(i) * (kButtonW + kButtonGap);
  int y = box.height - kMargin - kButtonH;
  return RECT{x, y, x + kButtonW, y + kButtonH};
}

void Fill(HDC dc, RECT r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

// Draws one strip per row, widening dx while the point stays within the radius. For radius 15, row
// 9 gives dx = 12 (144 + 81 = 225) and so a strip 25 pixels wide.
void DrawDisc(HDC dc, int cx, int cy, int radius, COLORREF c) {
  for (int dy = -radius; dy <= radius; ++dy) {
    int dx = 0;
    while ((dx + 1) * (dx + 1) + dy * dy <= radius * radius) ++dx;
    Fill(dc, RECT{cx - dx, cy + dy, cx + dx + 1, cy + dy + 1}, c);
  }
}

void DrawIcon(HDC dc, UINT icon, int x, int y) {
  int cx = x + kIcon / 2, cy = y + kIcon / 2;
  switch (icon) {
    case MB_ICONHAND:
      DrawDisc(dc, cx, cy, 15, RGB(200, 30, 30));
      // Moves a 3 by 3 square along both diagonals to form a white cross.
      for (int i = -7; i <= 7; ++i) {
        Fill(dc, RECT{cx + i - 1, cy + i - 1, cx + i + 2, cy + i + 2}, RGB(255, 255, 255));
        Fill(dc, RECT{cx + i - 1, cy - i - 1, cx + i + 2, cy - i + 2}, RGB(255, 255, 255));
      }
      break;
    case MB_ICONEXCLAMATION:
      // A triangle built from rows: half grows from 1 to 14, so the width goes from 2 pixels at
      // the top to 28 at the bottom.
      for (int row = 0; row < 28; ++row) {
        int half = row / 2 + 1;
        Fill(dc, RECT{cx - half, y + 2 + row, cx + half, y + 3 + row}, RGB(240, 200, 20));
      }
      Fill(dc, RECT{cx - 2, y + 10, cx + 2, y + 22}, RGB(0, 0, 0));
      Fill(dc, RECT{cx - 2, y + 24, cx + 2, y + 28}, RGB(0, 0, 0));
      break;
    case MB_ICONQUESTION:
    case MB_ICONASTERISK:
      DrawDisc(dc, cx, cy, 15, RGB(30, 80, 200));
      tsy::user::DrawSystemText(dc, cx - 3, cy - 8, icon == MB_ICONQUESTION ? "?" : "i", RGB(255, 255, 255));
      break;
    default:
      break;
  }
}

// Repaints the whole box from back to front. It fills the full background itself, which is why
// MessageBoxProc can answer WM_ERASEBKGND without drawing.
void Paint(HWND hwnd, Box& box) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT all{0, 0, box.width, box.height};
  Fill(dc, all, tsy::gdi::SystemColour(COLOR_BTNFACE));
  Fill(dc, RECT{0, 0, box.width, kCaption}, RGB(0, 0, 128));
  HBRUSH frame = CreateSolidBrush(RGB(64, 64, 64));
  FrameRect(dc, &all, frame);
  DeleteObject(frame);
  tsy::user::TextMetrics m = tsy::user::SystemTextMetrics();
  tsy::user::DrawSystemText(dc, 6, (kCaption - m.height) / 2, box.caption, RGB(255, 255, 255));
  int textX = kMargin;
  if (box.icon) {
    DrawIcon(dc, box.icon, kMargin, kCaption + kMargin);
    // With an icon the text starts at 12 + 32 + 12 = 56 instead of 12.
    textX += kIcon + kMargin;
  }
  int y = kCaption + kMargin;
  for (const std::string& line : box.lines) {
    tsy::user::DrawSystemText(dc, textX, y, line, RGB(0, 0, 0));
    y += m.height;
  }
  for (size_t i = 0; i < box.buttons.size(); ++i) {
    RECT r = ButtonRect(box, i);
    bool down = box.pressed == static_cast<int>(i) && box.pressedInside;
    Fill(dc, r, RGB(64, 64, 64));
    RECT face{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    Fill(dc, face, down ? RGB(180, 180, 180) : RGB(225, 225, 225));
    // The first button gets an extra frame one pixel outside its rectangle, marking the one that
    // Return and Space choose.
    if (i == 0) {
      HBRUSH dark = CreateSolidBrush(RGB(0, 0, 0));
      RECT d{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
      FrameRect(dc, &d, dark);
      DeleteObject(dark);
    }
    const char* label = ButtonLabel(box.buttons[i]);
    // Centres the label, and moves it one pixel right and down while the button is held.
    int tx = r.left + (kButtonW - tsy::user::TextWidth(label)) / 2 + (down ? 1 : 0);
    int ty = r.top + (kButtonH - m.height) / 2 + (down ? 1 : 0);
    tsy::user::DrawSystemText(dc, tx, ty, label, RGB(0, 0, 0));
  }
  EndPaint(hwnd, &ps);
}

// Returns the button index, or -1 in the gaps and elsewhere. Coordinates are read as signed
// because, with the mouse captured, the pointer can be left of or above the window.
int HitButton(const Box& box, LPARAM lp) {
  POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  for (size_t i = 0; i < box.buttons.size(); ++i) {
    RECT r = ButtonRect(box, i);
    if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return static_cast<int>(i);
  }
  return -1;
}

void Finish(Box& box, int result) {
  // A result of 0 means no answer, and the first real answer wins: later ones are dropped once
  // done is set.
  if (!result || box.done) return;
  box.result = result;
  box.done = true;
  // Setting the flag alone does not wake a loop that waits for messages, so an empty message is
  // posted to the thread.
  PostMessageA(nullptr, WM_NULL, 0, 0);
}

int ShowOnScreen(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  using namespace tsy::user;
  Box box;
  box.caption = caption;
  box.buttons = ButtonsFor(type);
  UINT icon = type & MB_ICONMASK;
  box.icon = (icon == MB_ICONHAND || icon == MB_ICONEXCLAMATION || icon == MB_ICONQUESTION || icon == MB_ICONASTERISK)
                 ? icon
                 : 0;
  // The first call asks for the needed size including the terminator, the second fills the buffer
  // and returns the length without it. A length that does not fit means the call failed to fill
  // the buffer, and the folder is then left empty so that the text is shown unchanged.
  std::string folder(GetCurrentDirectoryA(0, nullptr), '\0');
  DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(folder.size()), folder.data());
  folder.resize(length < folder.size() ? length : 0);
  box.lines = WrapText(ShownFileNames(text, folder), 440);
  int textW = 0;
  for (const std::string& l : box.lines) textW = std::max(textW, TextWidth(l));
  TextMetrics m = SystemTextMetrics();
  int contentW = textW + (box.icon ? kIcon + kMargin : 0);
  int buttonsW = static_cast<int>(box.buttons.size()) * (kButtonW + kButtonGap) - kButtonGap;
  // The widest of text, buttons, caption and the minimum of 160 decides. With text 100 wide, no
  // icon, a short caption and OK/Cancel (158), the minimum wins and the box is 160 + 24 = 184
  // wide.
  box.width = std::max({contentW, buttonsW, TextWidth(caption) + 12, 160}) + 2 * kMargin;
  int bodyH = std::max(static_cast<int>(box.lines.size()) * m.height, box.icon ? kIcon : 0);
  box.height = kCaption + kMargin + bodyH + kMargin + kButtonH + kMargin;
  box.width = std::min(box.width, tsy::gdi::kScreenWidth);
  // ButtonRect measures from the clamped height, so the buttons stay at the bottom of a box cut to
  // the screen, painted over any text that reaches them.
  box.height = std::min(box.height, tsy::gdi::kScreenHeight);

  // Ends a drag or other mouse capture in progress before the box takes over input.
  if (HWND cap = GetCapture()) SendMessageA(cap, WM_CANCELMODE, 0, 0);
  HWND top = nullptr;
  if (owner && IsWindow(owner)) {
    // Climbs from a child control to its top-level window, since that is the window to disable.
    top = owner;
    while (HWND p = (GetWindowLongPtrA(top, GWL_STYLE) & WS_CHILD) ? GetParent(top) : nullptr) top = p;
  }
  // Task-modal boxes without an owner disable every top-level window of the program.
  std::vector<HWND> disabled;
  if (!top && (type & MB_TASKMODAL)) {
    // Only windows that are enabled now are noted, so those the program had disabled itself stay
    // disabled afterwards. The box is created after this loop and is therefore not in the list.
    for (auto* t : detail::S().topLevels)
      if (!(t->style & WS_DISABLED)) disabled.push_back(t->handle);
    for (HWND h : disabled) EnableWindow(h, FALSE);
  }
  int x = (tsy::gdi::kScreenWidth - box.width) / 2, y = (tsy::gdi::kScreenHeight - box.height) / 2;
  HWND hwnd = CreateWindowExA(WS_EX_TOPMOST, "TsyMessageBox", caption.c_str(), WS_POPUP, x, y, box.width, box.height,
                              top, nullptr, nullptr, nullptr);
  if (!hwnd) {
    for (HWND h : disabled) EnableWindow(h, TRUE);
    return 0;
  }
  // Until this entry exists, messages sent during creation go to DefWindowProcA.
  Boxes()[hwnd] = &box;
  tsy::ReportEvent("messagebox " + caption + ": " + text);
  // An owner that was already disabled is forgotten here, so that it is not enabled by mistake
  // when the box closes.
  if (top && IsWindowEnabled(top))
    EnableWindow(top, FALSE);
  else
    top = nullptr;
  ShowWindow(hwnd, SW_SHOWNORMAL);
  SetFocus(hwnd);
  bool ok = RunModalLoop(nullptr, nullptr, &box.done);
  // If the loop fails without an answer, the box answers as Escape would, or with the last button:
  // IDNO for Yes/No, IDIGNORE for Abort/Retry/Ignore.
  if (!ok && !box.done) box.result = EscapeAnswer(box) ? EscapeAnswer(box) : box.buttons.back();
  if (!box.done && ok) box.result = 0;
  // The owner is enabled before the box is destroyed, because a disabled window cannot take the
  // activation back.
  if (top && IsWindow(top)) EnableWindow(top, TRUE);
  for (HWND h : disabled)
    if (IsWindow(h)) EnableWindow(h, TRUE);
  // Erased before destruction, so messages sent while the window goes away no longer reach the
  // Box.
  Boxes().erase(hwnd);
  if (IsWindow(hwnd)) DestroyWindow(hwnd);
  return box.result;
}

}  // namespace

namespace tsy::user {

// Rewrites the file names below the folder and copies the other text as it is. With folder C:\App,
// the text "Cannot open C:\App\Data\x.txt now" has only \Data\x.txt passed through PosixPath.
std::string ShownFileNames(const std::string& text, const std::string& folder) {
  // An empty search string matches at every position without moving on, so the loop below would
  // not end.
  if (folder.empty()) return text;
  // A name ends where a path in running text does: at a space, a quote or a closing bracket.
  auto inName = [](char c) { return static_cast<unsigned char>(c) > ' ' && !std::strchr("\"'<>|*?)", c); };
  std::string shown;
  size_t from = 0;
  for (size_t at; (at = text.find(folder, from)) != std::string::npos;) {
    size_t end = at + folder.size();
    // The tail counts as a path only after a separator, so C:\App found inside C:\Apple takes no
    // tail.
    if (end < text.size() && (text[end] == '\\' || text[end] == '/'))
      while (end < text.size() && inName(text[end])) ++end;
    shown += text.substr(from, at - from) + folder;
    shown += tsy::kernel::PosixPath(text.substr(at + folder.size(), end - at - folder.size()).c_str());
    from = end;
  }
  return shown + text.substr(from);
}

}  // namespace tsy::user

namespace tsy::user::detail {

// Handles input for a registered box and leaves windows without an entry to the default procedure.
LRESULT CALLBACK MessageBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto it = Boxes().find(hwnd);
  if (it == Boxes().end()) return DefWindowProcA(hwnd, msg, wp, lp);
  Box& box = *it->second;
  switch (msg) {
    case WM_PAINT:
      Paint(hwnd, box);
      return 0;
    case WM_ERASEBKGND:
      // Tells the system that the background is done; Paint covers it, which avoids a flash
      // between the two.
      return 1;
    case WM_KEYDOWN:
      if (wp == VK_RETURN || wp == VK_SPACE)
        Finish(box, box.buttons.front());
      else if (wp == VK_ESCAPE)
        Finish(box, EscapeAnswer(box));
      return 0;
    case WM_CLOSE:
      Finish(box, EscapeAnswer(box));
      return 0;
    case WM_LBUTTONDOWN:
      box.pressed = HitButton(box, lp);
      box.pressedInside = box.pressed >= 0;
      if (box.pressed >= 0) {
        // Capture keeps mouse messages coming after the pointer leaves the window, so the release
        // is seen wherever it happens.
        SetCapture(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_MOUSEMOVE:
      if (box.pressed >= 0) {
        bool inside = HitButton(box, lp) == box.pressed;
        // Repaints only when the pointer crosses the edge of the held button, not on each move.
        if (inside != box.pressedInside) {
          box.pressedInside = inside;
          InvalidateRect(hwnd, nullptr, FALSE);
        }
      }
      return 0;
    case WM_LBUTTONUP: {
      if (box.pressed < 0) return 0;
      int index = box.pressed;
      bool inside = HitButton(box, lp) == index;
      // Cleared before ReleaseCapture, since that sends WM_CAPTURECHANGED, which would otherwise
      // treat this as a cancelled press.
      box.pressed = -1;
      ReleaseCapture();
      InvalidateRect(hwnd, nullptr, FALSE);
      if (inside) Finish(box, box.buttons[static_cast<size_t>(index)]);
      return 0;
    }
    // Capture was taken away while a button was held, so the press is dropped without an answer.
    case WM_CAPTURECHANGED:
      if (box.pressed >= 0) {
        box.pressed = -1;
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_SETCURSOR:
      return TRUE;
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

}  // namespace tsy::user::detail

namespace tsy::test {

const std::vector<MessageBoxRecord>& MessageBoxes() { return State().shown; }

void QueueMessageBoxAnswer(int answer) {
  // Answers are used up in the order they were queued, one per box.
  std::lock_guard<std::mutex> guard(State().lock);
  State().answers.push_back(answer);
}

void ResetMessageBoxes() {
  std::lock_guard<std::mutex> guard(State().lock);
  State().shown.clear();
  State().answers.clear();
  State().beeps = 0;
}

int MessageBeeps() { return State().beeps; }

}  // namespace tsy::test

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  MessageBoxState& state = State();
  std::string text = lpText ? lpText : "";
  std::string caption = lpCaption ? lpCaption : "Error";
  {
    // The lock covers only the record and the queue. It is released before ShowOnScreen, whose
    // modal loop may lead to another MessageBoxA call that needs it.
    std::lock_guard<std::mutex> guard(state.lock);
    state.shown.push_back({hWnd, text, caption, uType});
    if (!state.answers.empty()) {
      // The queued value is returned as it is, without a check that the box has such a button.
      int answer = state.answers.front();
      state.answers.pop_front();
      return answer;
    }
  }
  // Without a backend there is no screen to answer on.
  if (!tsy::user::CurrentBackend()) return IDOK;
  return ShowOnScreen(hWnd, text, caption, uType);
}

// Makes no sound: it counts the call whatever its type and reports success.
BOOL WINAPI MessageBeep(UINT) {
  std::lock_guard<std::mutex> guard(State().lock);
  ++State().beeps;
  return TRUE;
}
