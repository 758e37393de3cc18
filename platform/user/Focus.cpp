// Focus, capture and activation.

#include "gdi/GdiInternal.h"
#include "kernel/SleepHook.h"
#include "UserState.h"

using namespace tsy::user::detail;

namespace tsy::user::detail {

// Switches the active window, the keyboard focus and the mouse capture, and sends the messages
// that announce each change. The handles live in the shared State and go through Get, so one whose
// window is gone counts as none. Activation requests end in ActivateWindow, while DeactivateApp
// clears the active window but keeps lastActive for ActivateApp to return to. Handlers run inside
// Send and may destroy windows or move the focus, so the code checks again after sending.
void ActivateWindow(Window* w) {
  State& s = S();
  if (!w) return;
  w = TopLevelOf(w);
  if (s.active == w->handle && s.appActive) return;
  Window* old = Get(s.active);
  if (old && old != w) {
    Send(old, WM_NCACTIVATE, FALSE, 0);
    Send(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(w->handle));
  }
  // Set before the messages below, so a handler that asks for the active window gets the new one.
  s.active = w->handle;
  s.lastActive = w->handle;
  if (!s.appActive) {
    s.appActive = true;
    // A copy, because handlers may create or destroy top-level windows during the loop.
    std::vector<Window*> tops = s.topLevels;
    for (Window* t : tops)
      if (!t->destroyed) Send(t, WM_ACTIVATEAPP, TRUE, 0);
  }
  if (!Get(w->handle)) return;
  Send(w, WM_NCACTIVATE, TRUE, 0);
  Send(w, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old ? old->handle : nullptr));
}

void ActivateApp() {
  State& s = S();
  if (s.appActive) return;
  Window* w = Get(s.lastActive);
  // If the last active window is hidden or disabled, the first visible, enabled one in topLevels
  // is taken.
  if (!w || !IsVisibleChain(w) || (w->style & WS_DISABLED)) {
    w = nullptr;
    for (Window* t : s.topLevels)
      if (IsVisibleChain(t) && !(t->style & WS_DISABLED)) {
        w = t;
        break;
      }
  }
  if (!w) {
    // With no window to activate, the program still becomes active and its windows are told.
    s.appActive = true;
    std::vector<Window*> tops = s.topLevels;
    for (Window* t : tops)
      if (!t->destroyed) Send(t, WM_ACTIVATEAPP, TRUE, 0);
    return;
  }
  // Leaves ActivateWindow no old window to deactivate.
  s.active = nullptr;
  ActivateWindow(w);
}

void DeactivateApp() {
  State& s = S();
  if (!s.appActive) return;
  Window* old = Get(s.active);
  if (old) {
    Send(old, WM_NCACTIVATE, FALSE, 0);
    Send(old, WM_ACTIVATE, WA_INACTIVE, 0);
  }
  s.appActive = false;
  if (old) s.lastActive = old->handle;
  s.active = nullptr;
  std::vector<Window*> tops = s.topLevels;
  for (Window* t : tops)
    if (!t->destroyed) Send(t, WM_ACTIVATEAPP, FALSE, 0);
  Window* f = Get(s.focus);
  // Cleared before WM_KILLFOCUS, so GetFocus gives null inside the handler.
  s.focus = nullptr;
  if (f) Send(f, WM_KILLFOCUS, 0, 0);
  if (s.capture) ReleaseCapture();
}

}  // namespace tsy::user::detail

HWND WINAPI SetFocus(HWND hwnd) {
  State& s = S();
  HWND old = Get(s.focus) ? s.focus : nullptr;
  if (!hwnd) {
    s.focus = nullptr;
    if (old) Send(Get(old), WM_KILLFOCUS, 0, 0);
    return old;
  }
  Window* w = GetOrError(hwnd);
  if (!w) return nullptr;
  if (s.focus == hwnd) return old;
  Window* top = TopLevelOf(w);
  if (top->style & WS_DISABLED) return nullptr;
  if (s.active != top->handle || !s.appActive) {
    ActivateWindow(top);
    // The activation handlers may already have put the focus here or destroyed the window.
    if (s.focus == hwnd || !Get(hwnd)) return old;
  }
  // Read again, since activation may have moved the focus to another window.
  old = Get(s.focus) ? s.focus : nullptr;
  if (old) Send(Get(old), WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (!Get(hwnd)) return old;
  s.focus = hwnd;
  Send(w, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND WINAPI GetFocus(void) {
  State& s = S();
  return Get(s.focus) ? s.focus : nullptr;
}

HWND WINAPI SetActiveWindow(HWND hwnd) {
  State& s = S();
  HWND old = Get(s.active) ? s.active : nullptr;
  Window* w = GetOrError(hwnd);
  if (!w) return nullptr;
  ActivateWindow(w);
  return old;
}

HWND WINAPI GetActiveWindow(void) {
  State& s = S();
  return Get(s.active) && s.appActive ? s.active : nullptr;
}

BOOL WINAPI SetForegroundWindow(HWND hwnd) {
  if (tsy::user::IsRemoteWindow(hwnd)) return RemoteSetForegroundWindow(hwnd);
  State& s = S();
  Window* w = GetOrError(hwnd);
  if (!w) return FALSE;
  Window* top = TopLevelOf(w);
  BringWindowToFront(top);
  ActivateWindow(top);
  if (s.backend) s.backend->Raise();
  return TRUE;
}

HWND WINAPI GetForegroundWindow(void) { return GetActiveWindow(); }

HWND WINAPI SetCapture(HWND hwnd) {
  State& s = S();
  HWND old = Get(s.capture) ? s.capture : nullptr;
  Window* w = GetOrError(hwnd);
  if (!w) return nullptr;
  if (old == hwnd) return old;
  s.capture = hwnd;
  if (old) Send(Get(old), WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

BOOL WINAPI ReleaseCapture(void) {
  State& s = S();
  Window* old = Get(s.capture);
  // Cleared first, so a handler that calls ReleaseCapture again finds nothing to release.
  s.capture = nullptr;
  if (old) Send(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND WINAPI GetCapture(void) {
  State& s = S();
  return Get(s.capture) ? s.capture : nullptr;
}
