// Windows: handles, creation and destruction, the tree, state, text, window longs, system metrics.
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "gdi/GdiInternal.h"
#include "UserState.h"

namespace tsy::user::detail {

// Keeps the table and tree of windows and carries out the calls that create, destroy, query and
// change them. CreateWindowExA stores a record in the shared State, enters its handle, links it
// into its parent's children or the top-level list, and only then sends the creation messages;
// DestroyWindow takes the same links apart again. Window procedures run in the middle of both and
// may destroy windows themselves, so handles are looked up again after a Send. Records of
// destroyed windows stay in State::all, which keeps raw Window pointers valid meanwhile. Changes
// to the handle table are made under the state's lock, because other threads look handles up.
State& S() {
  static State* state = new State();
  return *state;
}

// Milliseconds cut to 32 bits, so the value wraps after about 49.7 days; compare two times by
// unsigned subtraction, not by size.
DWORD Now() {
  using namespace std::chrono;
  return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Takes no lock itself. The user-interface thread may call it freely, as it is the one that
// changes the table; another thread needs s.lock.
Window* Get(HWND hwnd) {
  if (!hwnd) return nullptr;
  State& s = S();
  auto it = s.windows.find(reinterpret_cast<uintptr_t>(hwnd));
  if (it == s.windows.end() || it->second->destroyed) return nullptr;
  return it->second;
}

Window* GetOrError(HWND hwnd) {
  Window* w = Get(hwnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

Window* TopLevelOf(Window* w) {
  while (w && w->parent) w = w->parent;
  return w;
}

// Unlike IsWindowVisible, this also counts a minimised top-level window as hiding everything in
// it.
bool IsVisibleChain(const Window* w) {
  for (; w; w = w->parent) {
    if (!(w->style & WS_VISIBLE)) return false;
    if (!w->parent && w->minimized) return false;
  }
  return true;
}

bool IsEnabledChain(const Window* w) {
  for (; w; w = w->parent)
    if (w->style & WS_DISABLED) return false;
  return true;
}

// A destroyed window gets no more messages and the result is 0. The procedure may destroy w during
// the call; dispatchDepth counts how deeply such calls are nested.
LRESULT Send(Window* w, UINT msg, WPARAM wp, LPARAM lp) {
  if (!w || w->destroyed || !w->proc) return 0;
  State& s = S();
  ++s.dispatchDepth;
  LRESULT r = w->proc(w->handle, msg, wp, lp);
  --s.dispatchDepth;
  return r;
}

// A handle is the low 22 bits of the process id above a 9-bit slot: process 1000 with slot 1 gives
// 1000 * 512 + 1 = 512001. Slots run from 1 to 511 and then start again at 1, so a freed handle is
// not reused at once and at most 511 windows can live together. Null means that every slot is
// taken.
static HWND NewHandle() {
  State& s = S();
  uintptr_t pid = static_cast<uintptr_t>(getpid()) & 0x3FFFFF;
  for (unsigned tries = 0; tries < 511; ++tries) {
    unsigned slot = s.nextSlot;
    s.nextSlot = s.nextSlot % 511 + 1;
    uintptr_t value = (pid << 9) | slot;
    if (!s.windows.count(value)) return reinterpret_cast<HWND>(value);
  }
  return nullptr;
}

// DestroyTree calls this after WM_DESTROY but before the window is marked destroyed, as Send would
// otherwise drop these messages. Each field is cleared before its message goes out, so a handler
// already sees the new state. A parent that is itself being destroyed does not receive the focus.
void OnWindowGone(Window* w) {
  State& s = S();
  if (s.capture == w->handle) {
    s.capture = nullptr;
    Send(w, WM_CAPTURECHANGED, 0, 0);
  }
  if (s.trackLeave == w->handle) s.trackLeave = nullptr;
  if (s.lastClickWindow == w->handle) s.lastClickWindow = nullptr;
  if (s.focus == w->handle) {
    s.focus = nullptr;
    Send(w, WM_KILLFOCUS, 0, 0);
    // Focus goes to the parent of a child that had it.
    if (w->parent && !w->parent->destroying && !w->parent->destroyed) {
      s.focus = w->parent->handle;
      Send(w->parent, WM_SETFOCUS, 0, 0);
    }
  }
}

}  // namespace tsy::user::detail

using namespace tsy::user::detail;

namespace tsy::user {

HWND MainWindow() {
  State& s = S();
  if (Get(s.mainWindow)) return s.mainWindow;
  s.mainWindow = nullptr;
  return nullptr;
}

void SetBackend(Backend* backend) { S().backend = backend; }

void ResetForTests() {
  State& s = S();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    // The records stay in s.all, so they are marked as well as removed from the table.
    for (auto& kv : s.windows) kv.second->destroyed = true;
    s.windows.clear();
  }
  s.topLevels.clear();
  s.focus = s.capture = s.active = s.lastActive = s.mainWindow = s.trackLeave = nullptr;
  s.lastClickWindow = nullptr;
  s.appActive = false;
  s.cursor = nullptr;
  s.cursorCount = 0;
  s.cursorPos = POINT{512, 384};
  s.clipping = false;
  std::fill(std::begin(s.keyDown), std::end(s.keyDown), false);
  std::fill(std::begin(s.buttonDown), std::end(s.buttonDown), false);
  s.timers.clear();
  s.cooked.clear();
  // Registered system classes survive the reset; classes of the program go, which is possible only
  // because no window is reachable any more.
  for (auto it = s.classes.begin(); it != s.classes.end();)
    it = it->second->system ? std::next(it) : s.classes.erase(it);
  std::lock_guard<std::mutex> guard(s.lock);
  s.posted.clear();
  s.input.clear();
  s.calls.clear();
  s.quitPending = false;
  ++s.changeSeq;
}
Backend* CurrentBackend() { return S().backend; }

}  // namespace tsy::user

// Returns null with the last error set when the class, parent or handle cannot be had. A window
// procedure can also refuse creation, or destroy the window while it is being created.
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                            int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  RegisterSystemClasses();
  State& s = S();
  WindowClass* cls = FindClass(className);
  if (!cls) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return nullptr;
  }
  Window* parentWindow = nullptr;
  HWND owner = nullptr;
  if (parent && parent != HWND_DESKTOP) {
    Window* p = Get(parent);
    if (!p) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    // Only WS_CHILD makes parent a real parent. Otherwise it names an owner, and the owner is
    // raised to its top-level window: a dialog opened with a button as parent belongs to the
    // window around that button.
    if (style & WS_CHILD)
      parentWindow = p;
    else
      owner = TopLevelOf(p)->handle;
  } else if (style & WS_CHILD) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HWND handle = NewHandle();
  if (!handle) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // A default x overrides y too, just as a default width overrides height below.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) {
    width = tsy::gdi::kScreenWidth;
    height = tsy::gdi::kScreenHeight;
  }
  auto owned = std::make_unique<Window>();
  Window* w = owned.get();
  s.all.push_back(std::move(owned));
  w->handle = handle;
  w->cls = cls;
  w->proc = cls->proc;
  // Visibility is left out until the end, so that ShowWindow finds a hidden window and does the
  // whole change to shown.
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->parent = parentWindow;
  w->owner = owner;
  // A negative size counts as 0: x 10 and width -5 give left and right both 10.
  w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
  // For a child window the menu argument carries the control id.
  w->id = (style & WS_CHILD) ? reinterpret_cast<LONG_PTR>(menu) : 0;
  w->instance = instance;
  w->text = windowName && !IS_INTRESOURCE(windowName) ? windowName : "";
  w->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
  {
    // Other threads look handles up (PostMessageA).
    std::lock_guard<std::mutex> guard(s.lock);
    s.windows[reinterpret_cast<uintptr_t>(handle)] = w;
  }
  if (parentWindow)
    parentWindow->children.insert(parentWindow->children.begin(), w);
  else
    s.topLevels.insert(s.topLevels.begin(), w);
  // A message box shown before the program's own window must not become the main window.
  if (!parentWindow && !s.mainWindow && cls->proc != MessageBoxProc) s.mainWindow = handle;
  if (!parentWindow) StartRemoteListener();

  // CREATESTRUCTA lists height before width and y before x. It carries the style as asked for,
  // WS_VISIBLE included, and the position and size after defaults were filled in.
  CREATESTRUCTA cs{param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                   windowName, className, exStyle};
  // WM_NCCREATE refuses with 0, WM_CREATE with -1. The last error is set after DestroyWindow, so
  // that nothing in the teardown replaces it.
  if (!Send(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
      Send(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(handle);
    if (s.mainWindow == handle) s.mainWindow = nullptr;
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A handler may have destroyed the window although it reported success; the handle must not be
  // returned then.
  if (!Get(handle)) return nullptr;
  Send(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->rect.right - w->rect.left, w->rect.bottom - w->rect.top));
  Send(w, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
  if (!Get(handle)) return nullptr;
  if (style & WS_VISIBLE) ShowWindow(handle, SW_SHOW);
  return handle;
}

// Messages go down and come back up: the parent gets WM_DESTROY first, then its children are
// destroyed completely, and the parent's WM_NCDESTROY comes last. Only DestroyWindow unlinks the
// root of the tree from its siblings.
static void DestroyTree(Window* w) {
  State& s = S();
  w->destroying = true;
  Send(w, WM_DESTROY, 0, 0);
  // A copy, because a handler may destroy a sibling and so change the children list during the
  // loop.
  std::vector<Window*> kids = w->children;
  for (Window* c : kids)
    if (!c->destroyed) DestroyTree(c);
  OnWindowGone(w);
  Send(w, WM_NCDESTROY, 0, 0);
  {
    std::lock_guard<std::mutex> guard(s.lock);
    w->destroyed = true;
    s.windows.erase(reinterpret_cast<uintptr_t>(w->handle));
  }
  // Handles are reused, so a timer left behind could fire for a later window with the same value.
  s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(), [&](const Timer& t) { return t.hwnd == w->handle; }),
                 s.timers.end());
  if (w->onDestroy) w->onDestroy();
}

BOOL WINAPI DestroyWindow(HWND hwnd) {
  State& s = S();
  Window* w = GetOrError(hwnd);
  if (!w) return FALSE;
  // Reached when a handler calls DestroyWindow again for the window that is already going.
  if (w->destroying) return TRUE;
  // Owned windows go first.
  if (!w->parent) {
    // Copied because each nested DestroyWindow erases from s.topLevels.
    std::vector<Window*> tops = s.topLevels;
    for (Window* t : tops)
      if (t->owner == hwnd && !t->destroyed) DestroyWindow(t->handle);
  }
  // Visibility and area are taken before WS_VISIBLE is cleared, since afterwards the window would
  // count as hidden and what lies under it would not be repainted.
  bool wasVisible = IsVisibleChain(w);
  RECT area = ClientScreenRect(w);
  if (w->style & WS_VISIBLE) {
    w->style &= ~WS_VISIBLE;
    if (!w->parent) Send(w, WM_SHOWWINDOW, FALSE, 0);
  }
  if (wasVisible) ExposeScreenArea(area, w);
  bool wasActive = s.active == hwnd;
  DestroyTree(w);
  if (w->parent) {
    auto& sib = w->parent->children;
    sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
  } else {
    s.topLevels.erase(std::remove(s.topLevels.begin(), s.topLevels.end(), w), s.topLevels.end());
  }
  if (s.lastActive == hwnd) s.lastActive = nullptr;
  if (wasActive) {
    s.active = nullptr;
    // Activation goes to the owner, else to the topmost visible window.
    Window* next = Get(w->owner);
    // A disabled owner is passed over. A dialog that disabled its owner must enable it again
    // before being destroyed if the owner is to become active.
    if (!next || !IsVisibleChain(next) || (next->style & WS_DISABLED)) {
      next = nullptr;
      for (Window* t : s.topLevels)
        if (IsVisibleChain(t) && !(t->style & WS_DISABLED)) {
          next = t;
          break;
        }
    }
    // While another program has the activation, s.active just stays null.
    if (next && s.appActive) ActivateWindow(next);
  }
  if (s.mainWindow == hwnd) {
    s.mainWindow = nullptr;
    if (s.backend) s.backend->ShowMain(false);
  }
  Touch();
  return TRUE;
}

BOOL WINAPI IsWindow(HWND hwnd) {
  if (Get(hwnd)) return TRUE;
  return FALSE;
}

BOOL WINAPI IsWindowVisible(HWND hwnd) {
  Window* w = Get(hwnd);
  if (!w) return FALSE;
  for (; w; w = w->parent)
    if (!(w->style & WS_VISIBLE)) return FALSE;
  return TRUE;
}

// Looks at the window's own flag; a disabled parent does not count here, as it does in
// IsEnabledChain.
BOOL WINAPI IsWindowEnabled(HWND hwnd) {
  Window* w = Get(hwnd);
  return w && !(w->style & WS_DISABLED);
}

// Follows parents only: a window is not its own child, and an owned window is not a child of its
// owner.
BOOL WINAPI IsChild(HWND parent, HWND hwnd) {
  Window* p = Get(parent);
  Window* w = Get(hwnd);
  if (!p || !w) return FALSE;
  for (w = w->parent; w; w = w->parent)
    if (w == p) return TRUE;
  return FALSE;
}

namespace tsy::user::detail {}  // namespace tsy::user::detail

// A top-level window answers with its owner, or null once that owner is destroyed.
HWND WINAPI GetParent(HWND hwnd) {
  Window* w = GetOrError(hwnd);
  if (!w) return nullptr;
  if (w->parent) return w->parent->handle;
  return Get(w->owner) ? w->owner : nullptr;
}

HWND WINAPI GetDesktopWindow(void) { return nullptr; }

// Searches direct children from the top of the z-order, so of two with the same id the upper one
// is found.
HWND WINAPI GetDlgItem(HWND dlg, int id) {
  Window* w = GetOrError(dlg);
  if (!w) return nullptr;
  for (Window* c : w->children)
    if (!c->destroyed && c->id == id) return c->handle;
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return nullptr;
}

int WINAPI GetDlgCtrlID(HWND hwnd) {
  Window* w = GetOrError(hwnd);
  if (!w || !w->parent) return 0;
  return static_cast<int>(w->id);
}

// Cuts the text to fit and always ends it with a zero: "Hello" with max 4 gives "Hel" and returns
// 3.
int WINAPI GetWindowTextA(HWND hwnd, LPSTR out, int max) {
  Window* w = GetOrError(hwnd);
  if (!w || !out || max <= 0) return 0;
  int n = std::min<int>(max - 1, static_cast<int>(w->text.size()));
  std::memcpy(out, w->text.data(), static_cast<size_t>(n));
  out[n] = 0;
  return n;
}

// Stores the text without sending a message. Only buttons are repainted; any other window that
// draws its text has to be invalidated by the caller.
BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text) {
  Window* w = GetOrError(hwnd);
  if (!w) return FALSE;
  w->text = text ? text : "";
  if (w->button) InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

LONG_PTR WINAPI GetWindowLongPtrA(HWND hwnd, int index) {
  Window* w = GetOrError(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(w->parent ? w->parent->handle : w->owner);
    case GWLP_ID:
      return w->id;
    case GWL_STYLE:
      // Going through LONG extends the sign, so a style with WS_POPUP, the top bit, reads as a
      // negative number.
      return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWLP_USERDATA:
      return w->userData;
    default:
      break;
  }
  // The whole LONG_PTR must fit: with 8 extra bytes and an 8-byte LONG_PTR, index 0 is accepted
  // and 4 is not. In a dialog the DWLP slots live in DialogState instead of the extra bytes, but
  // the range check applies to them too.
  if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
    if (w->dialog && index == DWLP_MSGRESULT) return w->dialog->msgResult;
    if (w->dialog && index == static_cast<int>(DWLP_DLGPROC)) return reinterpret_cast<LONG_PTR>(w->dialog->proc);
    if (w->dialog && index == static_cast<int>(DWLP_USER)) return w->dialog->user;
    LONG_PTR v;
    std::memcpy(&v, w->extra.data() + index, sizeof v);
    return v;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

// Returns the previous value. A return of 0 may be a real old value or a failure.
LONG_PTR WINAPI SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  Window* w = GetOrError(hwnd);
  if (!w) return 0;
  LONG_PTR old = 0;
  switch (index) {
    case GWLP_WNDPROC:
      if (!value) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      old = reinterpret_cast<LONG_PTR>(w->proc);
      w->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWLP_HINSTANCE:
      old = reinterpret_cast<LONG_PTR>(w->instance);
      w->instance = reinterpret_cast<HINSTANCE>(value);
      return old;
    case GWLP_ID:
      old = w->id;
      w->id = value;
      return old;
    case GWL_STYLE: {
      old = static_cast<LONG>(w->style);
      // These bits keep their old values, because visibility and the place in the tree involve
      // more than the flag: a visible child given style 0 stays a visible child.
      DWORD keep = WS_VISIBLE | WS_CHILD | WS_POPUP;
      w->style = (w->style & keep) | (static_cast<DWORD>(value) & ~keep);
      return old;
    }
    case GWL_EXSTYLE:
      old = static_cast<LONG>(w->exStyle);
      w->exStyle = static_cast<DWORD>(value);
      return old;
    case GWLP_USERDATA:
      old = w->userData;
      w->userData = value;
      return old;
    default:
      break;
  }
  if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
    if (w->dialog && index == DWLP_MSGRESULT) {
      old = w->dialog->msgResult;
      w->dialog->msgResult = value;
      return old;
    }
    if (w->dialog && index == static_cast<int>(DWLP_DLGPROC)) {
      old = reinterpret_cast<LONG_PTR>(w->dialog->proc);
      w->dialog->proc = reinterpret_cast<DLGPROC>(value);
      return old;
    }
    if (w->dialog && index == static_cast<int>(DWLP_USER)) {
      old = w->dialog->user;
      w->dialog->user = value;
      return old;
    }
    // memcpy, since the index need not be aligned for a LONG_PTR.
    std::memcpy(&old, w->extra.data() + index, sizeof old);
    std::memcpy(w->extra.data() + index, &value, sizeof value);
    return old;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

// Narrows to 32 bits, so a 64-bit pointer needs the Ptr variant.
LONG WINAPI GetWindowLongA(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtrA(hwnd, index)); }

LONG WINAPI SetWindowLongA(HWND hwnd, int index, LONG value) {
  return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, value));
}

// Calls the given procedure and not the window's current one, so a replacement procedure can pass
// messages to the one it replaced.
LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (!proc) return 0;
  State& s = S();
  ++s.dispatchDepth;
  LRESULT r = proc(hwnd, msg, wp, lp);
  --s.dispatchDepth;
  return r;
}

// Returns whether the window was disabled before. WM_ENABLE goes out only on a real change.
BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable) {
  if (tsy::user::IsRemoteWindow(hwnd)) {
    return RemoteEnableWindow(hwnd, enable);
  }
  State& s = S();
  Window* w = GetOrError(hwnd);
  if (!w) return FALSE;
  BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  if (enable && wasDisabled) {
    w->style &= ~WS_DISABLED;
    Send(w, WM_ENABLE, TRUE, 0);
  } else if (!enable && !wasDisabled) {
    // Sent while the window is still enabled, so it can end a drag or button press first.
    Send(w, WM_CANCELMODE, 0, 0);
    w->style |= WS_DISABLED;
    // A disabled window loses the focus and the capture.
    Window* f = Get(s.focus);
    // Walks up from the focused window, so focus held by any descendant is dropped too.
    for (Window* a = f; a; a = a->parent)
      if (a == w) {
        SetFocus(nullptr);
        break;
      }
    if (s.capture == hwnd) ReleaseCapture();
    Send(w, WM_ENABLE, FALSE, 0);
  }
  return wasDisabled;
}

int WINAPI GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
      return tsy::gdi::kScreenWidth;
    case SM_CYSCREEN:
      return tsy::gdi::kScreenHeight;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    default:
      return 0;
  }
}

DWORD WINAPI GetSysColor(int index) { return tsy::gdi::SystemColour(index); }

// The colour index plus one stands in for a brush handle, as in a window class background; the one
// keeps colour 0 from looking like a null brush.
HBRUSH WINAPI GetSysColorBrush(int index) { return reinterpret_cast<HBRUSH>(static_cast<intptr_t>(index + 1)); }
