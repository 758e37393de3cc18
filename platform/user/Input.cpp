// Input: outside events queued, cooked into mouse and key messages, the key state, the cursor position
// and clipping, mouse tracking.
#include <algorithm>

#include "gdi/GdiInternal.h"
#include "kernel/SleepHook.h"
#include "UserState.h"

using namespace tsy::user::detail;

namespace tsy::user::detail {

// Turns outside events into window messages in two stages. The Post functions stamp an event with
// the time, and PushInput queues it and wakes the reader. When Fetch finds no posted message or
// quit, it passes queued events one at a time to Cook, which updates the cursor, button and key
// state and builds at most one message. That state therefore follows the events already cooked,
// not those still queued. TranslateMessage, TrackMouseEvent and the cursor calls work on the same
// state.
static void PushInput(const InputEvent& e) {
  State& s = S();
  {
    // The guard must end before WakeUi, which takes the same lock. A move after a button event is
    // kept apart, so the click keeps its place in the order.
    std::lock_guard<std::mutex> guard(s.lock);
    // Consecutive moves merge into the last one.
    if (e.kind == InputKind::Move && !s.input.empty() && s.input.back().kind == InputKind::Move)
      s.input.back() = e;
    else
      s.input.push_back(e);
  }
  WakeUi();
}

// Cook records the button before this runs, so a left press carries MK_LBUTTON and its release
// does not.
static WPARAM KeyFlags() {
  State& s = S();
  WPARAM f = 0;
  if (s.buttonDown[0]) f |= MK_LBUTTON;
  if (s.buttonDown[1]) f |= MK_RBUTTON;
  if (s.buttonDown[2]) f |= MK_MBUTTON;
  if (s.keyDown[VK_SHIFT]) f |= MK_SHIFT;
  if (s.keyDown[VK_CONTROL]) f |= MK_CONTROL;
  return f;
}

// Each request is good for one leave message: it is cleared as WM_MOUSELEAVE is posted, and the
// window has to ask again.
static void CheckMouseLeave(Window* under) {
  State& s = S();
  Window* tracked = Get(s.trackLeave);
  if (!s.trackLeave) return;
  if (!tracked) {
    s.trackLeave = nullptr;
    return;
  }
  // Leaving the client area counts as leaving, even if the pointer is still over the window's
  // frame.
  if (under == tracked && PointIn(ClientScreenRect(tracked), s.cursorPos)) return;
  s.trackLeave = nullptr;
  PostMessageA(tracked->handle, WM_MOUSELEAVE, 0, 0);
}

// A window with the capture gets the message directly, without hit test, cursor message or
// activation. False means the event yields no message.
static bool MakeMouseMessage(UINT message, MSG* out) {
  State& s = S();
  Window* under = WindowAtPoint(s.cursorPos);
  CheckMouseLeave(under);
  Window* target = Get(s.capture);
  if (!target) {
    if (!under) return false;
    Window* top = TopLevelOf(under);
    // A disabled window, or one under a disabled top-level window, still gets WM_SETCURSOR with
    // HTERROR but no mouse message.
    bool disabled = (under->style & WS_DISABLED) || (top->style & WS_DISABLED);
    int hit =
        disabled ? HTERROR : static_cast<int>(Send(under, WM_NCHITTEST, 0, MAKELPARAM(s.cursorPos.x, s.cursorPos.y)));
    if (!Get(under->handle)) return false;
    Send(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under->handle), MAKELPARAM(static_cast<WORD>(hit), message));
    if (disabled || !Get(under->handle)) return false;
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN) {
      // Activation comes before the press is delivered, and its handlers may destroy the window,
      // so it is checked again.
      if (s.active != top->handle) ActivateWindow(top);
      if (!Get(under->handle)) return false;
    }
    target = under;
  }
  POINT o = ClientOrigin(target);
  // Relative to the target's client area, and negative when captured input lies left of or above
  // it; the cast to WORD keeps -5 as 0xFFFB.
  int cx = s.cursorPos.x - o.x, cy = s.cursorPos.y - o.y;
  // Double clicks for classes that ask for them.
  if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN) {
    DWORD now = s.messageTime;
    if ((target->cls->style & CS_DBLCLKS) && s.lastClickWindow == target->handle && s.lastClickMessage == message &&
        now - s.lastClickTime <= 500 && std::abs(s.lastClickPos.x - s.cursorPos.x) <= 2 &&
        std::abs(s.lastClickPos.y - s.cursorPos.y) <= 2) {
      // The distance is 2 for all three buttons, such as 0x0201 to 0x0203 for the left one.
      message += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
      // Forgetting the click makes a third quick press a single one again.
      s.lastClickWindow = nullptr;
    } else {
      s.lastClickWindow = target->handle;
      s.lastClickMessage = message;
      s.lastClickTime = now;
      s.lastClickPos = s.cursorPos;
    }
  }
  *out = MSG{target->handle, message,    KeyFlags(), MAKELPARAM(static_cast<WORD>(cx), static_cast<WORD>(cy)),
             s.messageTime,  s.cursorPos};
  return true;
}

static POINT ClampPoint(int x, int y) {
  State& s = S();
  RECT r{0, 0, gdi::kScreenWidth, gdi::kScreenHeight};
  if (s.clipping) r = RectAnd(r, s.clipRect);
  // std::clamp needs a low bound not above the high one, so an empty area falls back to the whole
  // screen. The right and bottom edges lie outside: a clip from 100 to 200 turns x = 250 into 199.
  if (RectEmpty(r)) r = RECT{0, 0, gdi::kScreenWidth, gdi::kScreenHeight};
  return POINT{std::clamp(x, static_cast<int>(r.left), static_cast<int>(r.right) - 1),
               std::clamp(y, static_cast<int>(r.top), static_cast<int>(r.bottom) - 1)};
}

static int ScanCode(UINT vk) {
  switch (vk) {
    case VK_RETURN:
      return 0x1C;
    case VK_SPACE:
      return 0x39;
    case VK_ESCAPE:
      return 0x01;
    default:
      // Other keys get the low seven bits of their key code, not a keyboard scan code.
      return static_cast<int>(vk & 0x7F);
  }
}

// Turns one input event into a message; false when it makes none.
bool Cook(const InputEvent& e, MSG* out) {
  State& s = S();
  s.messageTime = e.time;
  switch (e.kind) {
    case InputKind::Move: {
      s.cursorPos = ClampPoint(e.x, e.y);
      return MakeMouseMessage(WM_MOUSEMOVE, out);
    }
    case InputKind::Button: {
      // A button event without a position happens where the cursor is when it is cooked.
      if (e.positioned) s.cursorPos = ClampPoint(e.x, e.y);
      int index = e.button == MouseButton::Left ? 0 : e.button == MouseButton::Right ? 1 : 2;
      s.buttonDown[index] = e.down;
      static const UINT downs[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
      static const UINT ups[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
      return MakeMouseMessage(e.down ? downs[index] : ups[index], out);
    }
    case InputKind::Key: {
      UINT vk = e.key & 0xFF;
      bool wasDown = s.keyDown[vk];
      s.keyDown[vk] = e.down;
      Window* target = Get(s.focus);
      UINT message = e.down ? WM_KEYDOWN : WM_KEYUP;
      // Without an enabled focus window the key goes to the active window as a system key, or
      // nowhere if the program is inactive.
      if (!target || !IsEnabledChain(target)) {
        target = Get(s.active);
        if (!target || !s.appActive) return false;
        message = e.down ? WM_SYSKEYDOWN : WM_SYSKEYUP;
      }
      if (s.keyDown[VK_MENU] && vk != VK_MENU) message = e.down ? WM_SYSKEYDOWN : WM_SYSKEYUP;
      // Repeat count 1 and the scan code from bit 16; bit 30 says the key was down before, bit 31
      // that it is released. Return gives 0x001C0001 when pressed, 0x401C0001 when repeated and
      // 0xC01C0001 when released.
      LPARAM lp = 1 | (ScanCode(vk) << 16);
      if (!e.down)
        lp |= (1u << 30) | (1u << 31);
      else if (wasDown)
        lp |= 1u << 30;
      *out = MSG{target->handle, message, vk, lp, s.messageTime, s.cursorPos};
      return true;
    }
    case InputKind::Activate:
      if (e.down)
        ActivateApp();
      else
        DeactivateApp();
      return false;
    case InputKind::Close: {
      Window* target = Get(s.active);
      // A disabled active window passes the request to the main window; if that is disabled too,
      // the request is dropped.
      if (!target || (target->style & WS_DISABLED)) target = Get(tsy::user::MainWindow());
      if (!target || (target->style & WS_DISABLED)) return false;
      *out = MSG{target->handle, WM_SYSCOMMAND, SC_CLOSE, 0, s.messageTime, s.cursorPos};
      return true;
    }
    case InputKind::Minimize: {
      Window* main = Get(tsy::user::MainWindow());
      if (!main) return false;
      // Acts only on a real change of state, and the backend must be put back after ShowWindow.
      if (e.down != main->minimized) {
        Backend* b = s.backend;
        s.backend = nullptr;  // the desktop did it already
        ShowWindow(main->handle, e.down ? SW_SHOWMINNOACTIVE : SW_RESTORE);
        s.backend = b;
      }
      return false;
    }
  }
  return false;
}

}  // namespace tsy::user::detail

namespace tsy::user {

void PostMouseMove(int x, int y) {
  PushInput(InputEvent{InputKind::Move, x, y, MouseButton::None, false, true, 0, Now()});
}

void PostMouseButton(MouseButton button, bool down) {
  PushInput(InputEvent{InputKind::Button, 0, 0, button, down, false, 0, Now()});
}

void PostMouseButtonAt(MouseButton button, bool down, int x, int y) {
  PushInput(InputEvent{InputKind::Button, x, y, button, down, true, 0, Now()});
}

void PostKey(UINT vk, bool down) {
  PushInput(InputEvent{InputKind::Key, 0, 0, MouseButton::None, down, false, vk, Now()});
}

void PostAppActivation(bool active) {
  PushInput(InputEvent{InputKind::Activate, 0, 0, MouseButton::None, active, false, 0, Now()});
}

void PostCloseRequest() { PushInput(InputEvent{InputKind::Close, 0, 0, MouseButton::None, false, false, 0, Now()}); }

void PostMinimized(bool minimized) {
  PushInput(InputEvent{InputKind::Minimize, 0, 0, MouseButton::None, minimized, false, 0, Now()});
}

POINT CursorPosition() { return S().cursorPos; }

}  // namespace tsy::user

BOOL WINAPI TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  State& s = S();
  UINT vk = static_cast<UINT>(msg->wParam);
  int ch = -1;
  // Letters follow Shift alone, so 'A' gives 97 without it and 65 with it; digits ignore Shift.
  if (vk >= 'A' && vk <= 'Z')
    ch = s.keyDown[VK_SHIFT] ? static_cast<int>(vk) : static_cast<int>(vk - 'A' + 'a');
  else if (vk >= '0' && vk <= '9')
    ch = static_cast<int>(vk);
  else if (vk == VK_RETURN)
    ch = 13;
  else if (vk == VK_SPACE)
    ch = 32;
  else if (vk == VK_ESCAPE)
    ch = 27;
  else if (vk == VK_BACK)
    ch = 8;
  else if (vk == VK_TAB)
    ch = 9;
  if (ch < 0) return FALSE;
  // The character comes next, before any other posted message.
  {
    std::lock_guard<std::mutex> guard(s.lock);
    s.posted.push_front(MSG{msg->hwnd, msg->message == WM_KEYDOWN ? static_cast<UINT>(WM_CHAR) : WM_SYSCHAR,
                            static_cast<WPARAM>(ch), msg->lParam, msg->time, msg->pt});
    // The raised count makes WaitForChange return instead of sleeping past the new character.
    ++s.changeSeq;
  }
  return TRUE;
}

BOOL WINAPI TrackMouseEvent(LPTRACKMOUSEEVENT tme) {
  State& s = S();
  if (!tme || tme->cbSize != sizeof(TRACKMOUSEEVENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (tme->dwFlags & TME_QUERY) {
    tme->dwFlags = s.trackLeave ? TME_LEAVE : 0;
    tme->hwndTrack = s.trackLeave;
    return TRUE;
  }
  Window* w = GetOrError(tme->hwndTrack);
  if (!w) return FALSE;
  if (!(tme->dwFlags & TME_LEAVE)) return TRUE;
  if (tme->dwFlags & TME_CANCEL) {
    if (s.trackLeave == tme->hwndTrack) s.trackLeave = nullptr;
    return TRUE;
  }
  // If the pointer is already outside, the leave message is posted at once and nothing is tracked.
  if (WindowAtPoint(s.cursorPos) != w || !PointIn(ClientScreenRect(w), s.cursorPos)) {
    PostMessageA(w->handle, WM_MOUSELEAVE, 0, 0);
    return TRUE;
  }
  s.trackLeave = w->handle;
  return TRUE;
}

// Only the high bit is reported, so a held key gives a negative value. The left and right mouse
// buttons are kept apart from the key table.
SHORT WINAPI GetKeyState(int vk) {
  State& s = S();
  if (vk == VK_LBUTTON) return s.buttonDown[0] ? static_cast<SHORT>(0x8000) : 0;
  if (vk == VK_RBUTTON) return s.buttonDown[1] ? static_cast<SHORT>(0x8000) : 0;
  if (vk < 0 || vk > 255) return 0;
  return s.keyDown[vk] ? static_cast<SHORT>(0x8000) : 0;
}

SHORT WINAPI GetAsyncKeyState(int vk) { return GetKeyState(vk); }

BOOL WINAPI SetCursorPos(int x, int y) {
  State& s = S();
  POINT p = ClampPoint(x, y);
  if (s.backend) s.backend->WarpPointer(p.x, p.y);
  // GetCursorPos gives the new point once Cook has taken this move.
  tsy::user::PostMouseMove(p.x, p.y);
  return TRUE;
}

BOOL WINAPI GetCursorPos(LPPOINT p) {
  if (!p) return FALSE;
  *p = S().cursorPos;
  return TRUE;
}

BOOL WINAPI ClipCursor(const RECT* r) {
  State& s = S();
  if (!r) {
    s.clipping = false;
    return TRUE;
  }
  s.clipping = true;
  // Stored before ClampPoint, which reads it; a cursor outside the new area is then moved to its
  // nearest edge.
  s.clipRect = *r;
  POINT p = ClampPoint(s.cursorPos.x, s.cursorPos.y);
  if (p.x != s.cursorPos.x || p.y != s.cursorPos.y) SetCursorPos(p.x, p.y);
  return TRUE;
}

BOOL WINAPI GetClipCursor(LPRECT r) {
  State& s = S();
  if (!r) return FALSE;
  *r = s.clipping ? s.clipRect : RECT{0, 0, tsy::gdi::kScreenWidth, tsy::gdi::kScreenHeight};
  return TRUE;
}
