// The message queue: posted and sent messages, input, paint and timer messages, waiting, and the
// focus, capture and activation that input routing needs.
#include <algorithm>
#include <atomic>
#include <thread>

#include "../gdi/GdiInternal.h"
#include "../kernel/SleepHook.h"
#include "UserState.h"

namespace tsy::user::detail {

void Touch() {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  ++s.changeSeq;
}

static void WakeUi() {
  State& s = S();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    ++s.changeSeq;
    s.woken = true;
  }
  s.wake.notify_all();
  if (s.backend) s.backend->Wake();
}

void ProcessCalls() {
  State& s = S();
  for (;;) {
    std::function<void()> fn;
    {
      std::lock_guard<std::mutex> guard(s.lock);
      if (s.calls.empty()) return;
      fn = std::move(s.calls.front());
      s.calls.pop_front();
    }
    fn();
  }
}

static void PushInput(const InputEvent& e) {
  State& s = S();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    // Consecutive moves merge into the last one.
    if (e.kind == InputKind::Move && !s.input.empty() && s.input.back().kind == InputKind::Move)
      s.input.back() = e;
    else
      s.input.push_back(e);
  }
  WakeUi();
}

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

static void CheckMouseLeave(Window* under) {
  State& s = S();
  Window* tracked = Get(s.trackLeave);
  if (!s.trackLeave) return;
  if (!tracked) {
    s.trackLeave = nullptr;
    return;
  }
  if (under == tracked && PointIn(ClientScreenRect(tracked), s.cursorPos)) return;
  s.trackLeave = nullptr;
  PostMessageA(tracked->handle, WM_MOUSELEAVE, 0, 0);
}

static bool MakeMouseMessage(UINT message, MSG* out) {
  State& s = S();
  Window* under = WindowAtPoint(s.cursorPos);
  CheckMouseLeave(under);
  Window* target = Get(s.capture);
  if (!target) {
    if (!under) return false;
    Window* top = TopLevelOf(under);
    bool disabled = (under->style & WS_DISABLED) || (top->style & WS_DISABLED);
    int hit = disabled ? HTERROR : static_cast<int>(Send(under, WM_NCHITTEST, 0,
                                                         MAKELPARAM(s.cursorPos.x, s.cursorPos.y)));
    if (!Get(under->handle)) return false;
    Send(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under->handle), MAKELPARAM(static_cast<WORD>(hit), message));
    if (disabled || !Get(under->handle)) return false;
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN) {
      if (s.active != top->handle) ActivateWindow(top);
      if (!Get(under->handle)) return false;
    }
    target = under;
  }
  POINT o = ClientOrigin(target);
  int cx = s.cursorPos.x - o.x, cy = s.cursorPos.y - o.y;
  // Double clicks for classes that ask for them.
  if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN) {
    DWORD now = s.messageTime;
    if ((target->cls->style & CS_DBLCLKS) && s.lastClickWindow == target->handle && s.lastClickMessage == message &&
        now - s.lastClickTime <= 500 && std::abs(s.lastClickPos.x - s.cursorPos.x) <= 2 &&
        std::abs(s.lastClickPos.y - s.cursorPos.y) <= 2) {
      message += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
      s.lastClickWindow = nullptr;
    } else {
      s.lastClickWindow = target->handle;
      s.lastClickMessage = message;
      s.lastClickTime = now;
      s.lastClickPos = s.cursorPos;
    }
  }
  *out = MSG{target->handle, message, KeyFlags(), MAKELPARAM(static_cast<WORD>(cx), static_cast<WORD>(cy)),
             s.messageTime, s.cursorPos};
  return true;
}

static POINT ClampPoint(int x, int y) {
  State& s = S();
  RECT r{0, 0, gdi::kScreenWidth, gdi::kScreenHeight};
  if (s.clipping) r = RectAnd(r, s.clipRect);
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
      return static_cast<int>(vk & 0x7F);
  }
}

// Turns one input event into a message; false when it makes none.
static bool Cook(const InputEvent& e, MSG* out) {
  State& s = S();
  s.messageTime = e.time;
  switch (e.kind) {
    case InputKind::Move: {
      s.cursorPos = ClampPoint(e.x, e.y);
      return MakeMouseMessage(WM_MOUSEMOVE, out);
    }
    case InputKind::Button: {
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
      if (!target || !IsEnabledChain(target)) {
        target = Get(s.active);
        if (!target || !s.appActive) return false;
        message = e.down ? WM_SYSKEYDOWN : WM_SYSKEYUP;
      }
      if (s.keyDown[VK_MENU] && vk != VK_MENU) message = e.down ? WM_SYSKEYDOWN : WM_SYSKEYUP;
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
      if (!target || (target->style & WS_DISABLED)) target = Get(tsy::user::MainWindow());
      if (!target || (target->style & WS_DISABLED)) return false;
      *out = MSG{target->handle, WM_SYSCOMMAND, SC_CLOSE, 0, s.messageTime, s.cursorPos};
      return true;
    }
    case InputKind::Minimize: {
      Window* main = Get(tsy::user::MainWindow());
      if (!main) return false;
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

static bool Matches(const MSG& m, HWND filter, UINT lo, UINT hi) {
  if (filter) {
    if (m.hwnd != filter && !IsChild(filter, m.hwnd)) return false;
  }
  if (lo == 0 && hi == 0) return true;
  return m.message >= lo && m.message <= hi;
}

static bool RangeHas(UINT lo, UINT hi, UINT message) {
  return (lo == 0 && hi == 0) || (message >= lo && message <= hi);
}

// Walks down from a top-level window, so that a window is visible when it and the windows above it are.
static Window* FindPaint(Window* w, HWND filter) {
  if (!(w->style & WS_VISIBLE) || (!w->parent && w->minimized)) return nullptr;
  if (!w->update.Empty() && (!filter || w->handle == filter || IsChild(filter, w->handle))) return w;
  for (Window* c : w->children) {
    Window* f = FindPaint(c, filter);
    if (f) return f;
  }
  return nullptr;
}

Window* PendingPaint(HWND filter) {
  for (Window* t : S().topLevels) {
    Window* w = FindPaint(t, filter);
    if (w) return w;
  }
  return nullptr;
}

static int PresentAndDeadline() {
  State& s = S();
  int wait = -1;
  if (s.backend) wait = s.backend->Present();
  auto now = std::chrono::steady_clock::now();
  for (const Timer& t : s.timers) {
    int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(t.due - now).count());
    ms = std::max(ms, 0);
    if (wait < 0 || ms < wait) wait = ms;
  }
  return wait;
}

// The thread that reads the queue: what it drew goes to the screen as soon as it sleeps, not one
// pass of its loop later.
static std::atomic<std::thread::id> g_readerThread{};
static bool SleepOnReaderThread(DWORD milliseconds);

// One attempt to find a message; the order is sent, posted, quit, input, paint, timers.
static bool Fetch(MSG* msg, HWND filter, UINT lo, UINT hi, bool remove) {
  State& s = S();
  if (g_readerThread.load(std::memory_order_relaxed) != std::this_thread::get_id()) {
    g_readerThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    tsy::kernel::SetSleepHook(&SleepOnReaderThread);
  }
  ProcessCalls();
  if (s.backend) {
    s.backend->Poll();
    // A frame that is due goes out even while messages keep coming.
    s.backend->Present();
  }
  {
    std::unique_lock<std::mutex> guard(s.lock);
    s.seenSeq = s.changeSeq;
    for (auto it = s.posted.begin(); it != s.posted.end();) {
      if (it->hwnd && !Get(it->hwnd)) {
        it = s.posted.erase(it);
        continue;
      }
      if (Matches(*it, filter, lo, hi)) {
        *msg = *it;
        if (remove) s.posted.erase(it);
        return true;
      }
      ++it;
    }
    if (s.quitPending && RangeHas(lo, hi, WM_QUIT)) {
      *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0, Now(), s.cursorPos};
      if (remove) s.quitPending = false;
      return true;
    }
  }
  for (;;) {
    while (!s.cooked.empty() && s.cooked.front().hwnd && !Get(s.cooked.front().hwnd)) s.cooked.pop_front();
    if (!s.cooked.empty()) {
      if (!Matches(s.cooked.front(), filter, lo, hi)) break;
      *msg = s.cooked.front();
      if (remove) s.cooked.pop_front();
      return true;
    }
    InputEvent e;
    {
      std::lock_guard<std::mutex> guard(s.lock);
      if (s.input.empty()) break;
      e = s.input.front();
      s.input.pop_front();
    }
    MSG m;
    if (Cook(e, &m)) s.cooked.push_back(m);
    ProcessCalls();
  }
  if (RangeHas(lo, hi, WM_PAINT)) {
    Window* w = PendingPaint(filter);
    if (w) {
      *msg = MSG{w->handle, WM_PAINT, 0, 0, Now(), s.cursorPos};
      return true;
    }
  }
  if (RangeHas(lo, hi, WM_TIMER)) {
    auto now = std::chrono::steady_clock::now();
    for (Timer& t : s.timers) {
      if (t.due > now || (filter && t.hwnd != filter)) continue;
      *msg = MSG{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), Now(), s.cursorPos};
      if (remove) t.due = now + std::chrono::milliseconds(t.elapse);
      return true;
    }
  }
  return false;
}

static void ReportIdle(bool blocked) {
  State& s = S();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    ++s.idleCount;
    s.blocked = blocked;
  }
  s.idleChanged.notify_all();
}

static void SetBlocked(bool blocked) {
  State& s = S();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    s.blocked = blocked;
  }
  s.idleChanged.notify_all();
}

// Blocks until something new arrives (or a timer or a frame is due), at most limitMs when given.
static void WaitForChange(int limitMs = -1) {
  State& s = S();
  int timeout = PresentAndDeadline();
  if (limitMs >= 0 && (timeout < 0 || timeout > limitMs)) timeout = limitMs;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.changeSeq != s.seenSeq || !s.calls.empty()) return;
  }
  SetBlocked(true);
  if (s.backend) {
    s.backend->Wait(timeout);
  } else {
    std::unique_lock<std::mutex> guard(s.lock);
    auto ready = [&] { return s.woken || s.changeSeq != s.seenSeq || !s.calls.empty(); };
    if (timeout < 0)
      s.wake.wait(guard, ready);
    else
      s.wake.wait_for(guard, std::chrono::milliseconds(timeout), ready);
    s.woken = false;
  }
  SetBlocked(false);
}

// A program polling with short sleeps while nothing comes sleeps on until input, a message, a timer
// or a frame is due, at most this long: the thread does not wake a hundred times a second for nothing.
constexpr DWORD kIdleSleepMs = 100;

static bool SleepOnReaderThread(DWORD milliseconds) {
  State& s = S();
  if (!s.backend || std::this_thread::get_id() != g_readerThread.load(std::memory_order_relaxed)) return false;
  s.backend->Present();
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  if (milliseconds < kIdleSleepMs) WaitForChange(static_cast<int>(kIdleSleepMs - milliseconds));
  return true;
}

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
  s.active = w->handle;
  s.lastActive = w->handle;
  if (!s.appActive) {
    s.appActive = true;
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
  if (!w || !IsVisibleChain(w) || (w->style & WS_DISABLED)) {
    w = nullptr;
    for (Window* t : s.topLevels)
      if (IsVisibleChain(t) && !(t->style & WS_DISABLED)) {
        w = t;
        break;
      }
  }
  if (!w) {
    s.appActive = true;
    std::vector<Window*> tops = s.topLevels;
    for (Window* t : tops)
      if (!t->destroyed) Send(t, WM_ACTIVATEAPP, TRUE, 0);
    return;
  }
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
  s.focus = nullptr;
  if (f) Send(f, WM_KILLFOCUS, 0, 0);
  if (s.capture) ReleaseCapture();
}

}  // namespace tsy::user::detail

using namespace tsy::user::detail;

namespace tsy::user {

void PostMouseMove(int x, int y) { PushInput(InputEvent{InputKind::Move, x, y, MouseButton::None, false, true, 0, Now()}); }

void PostMouseButton(MouseButton button, bool down) {
  PushInput(InputEvent{InputKind::Button, 0, 0, button, down, false, 0, Now()});
}

void PostMouseButtonAt(MouseButton button, bool down, int x, int y) {
  PushInput(InputEvent{InputKind::Button, x, y, button, down, true, 0, Now()});
}

void PostKey(UINT vk, bool down) { PushInput(InputEvent{InputKind::Key, 0, 0, MouseButton::None, down, false, vk, Now()}); }

void PostAppActivation(bool active) {
  PushInput(InputEvent{InputKind::Activate, 0, 0, MouseButton::None, active, false, 0, Now()});
}

void PostCloseRequest() { PushInput(InputEvent{InputKind::Close, 0, 0, MouseButton::None, false, false, 0, Now()}); }

void PostMinimized(bool minimized) {
  PushInput(InputEvent{InputKind::Minimize, 0, 0, MouseButton::None, minimized, false, 0, Now()});
}

POINT CursorPosition() { return S().cursorPos; }

bool RunOnUiThread(std::function<void()> fn, int timeoutMs) {
  struct Done {
    std::mutex m;
    std::condition_variable cv;
    bool finished = false;
  };
  auto done = std::make_shared<Done>();
  State& s = S();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    s.calls.push_back([fn = std::move(fn), done] {
      fn();
      std::lock_guard<std::mutex> g(done->m);
      done->finished = true;
      done->cv.notify_all();
    });
  }
  WakeUi();
  std::unique_lock<std::mutex> guard(done->m);
  return done->cv.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return done->finished; });
}

IdleState Idle() {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  return IdleState{s.idleCount, s.blocked};
}

bool WaitUntilSettled(int timeoutMs) {
  State& s = S();
  std::unique_lock<std::mutex> guard(s.lock);
  uint64_t start = s.idleCount;
  return s.idleChanged.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
    if (!s.input.empty() || !s.calls.empty()) return false;
    // Blocked waiting with nothing new since it last looked (a modal loop, an inactive program).
    if (s.blocked && s.changeSeq == s.seenSeq) return true;
    // A program that polls (peek, sleep) found nothing twice: its idle work after the first has run.
    return s.idleCount >= start + 2;
  });
}

}  // namespace tsy::user

BOOL WINAPI PostMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  State& s = S();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    // Handles are checked on the queue's side: a destroyed window's messages are dropped there.
    if (hwnd) {
      auto it = s.windows.find(reinterpret_cast<uintptr_t>(hwnd));
      if (it == s.windows.end() || it->second->destroyed) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
      }
    }
    s.posted.push_back(MSG{hwnd, msg, wp, lp, Now(), s.cursorPos});
  }
  WakeUi();
  return TRUE;
}

LRESULT WINAPI SendMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = GetOrError(hwnd);
  if (!w) return 0;
  return Send(w, msg, wp, lp);
}

void WINAPI PostQuitMessage(int code) {
  State& s = S();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    s.quitPending = true;
    s.quitCode = code;
  }
  WakeUi();
}

BOOL WINAPI PeekMessageA(LPMSG msg, HWND hwnd, UINT lo, UINT hi, UINT flags) {
  if (!msg) return FALSE;
  if (Fetch(msg, hwnd, lo, hi, (flags & PM_REMOVE) != 0)) return TRUE;
  PresentAndDeadline();
  ReportIdle(false);
  return FALSE;
}

BOOL WINAPI GetMessageA(LPMSG msg, HWND hwnd, UINT lo, UINT hi) {
  if (!msg) return -1;
  for (;;) {
    if (Fetch(msg, hwnd, lo, hi, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
    ReportIdle(false);
    WaitForChange();
  }
}

BOOL WINAPI WaitMessage(void) {
  for (;;) {
    State& s = S();
    ProcessCalls();
    if (s.backend) s.backend->Poll();
    {
      std::lock_guard<std::mutex> guard(s.lock);
      if (s.changeSeq != s.seenSeq) return TRUE;
    }
    // A timer that is due counts as new.
    auto now = std::chrono::steady_clock::now();
    for (const Timer& t : s.timers)
      if (t.due <= now) return TRUE;
    ReportIdle(false);
    WaitForChange();
  }
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  State& s = S();
  UINT vk = static_cast<UINT>(msg->wParam);
  int ch = -1;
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
    ++s.changeSeq;
  }
  return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, Now());
    return 0;
  }
  Window* w = Get(msg->hwnd);
  if (!w) {
    if (msg->hwnd) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  S().messageTime = msg->time;
  return Send(w, msg->message, msg->wParam, msg->lParam);
}

LONG WINAPI GetMessageTime(void) { return static_cast<LONG>(S().messageTime); }

UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  State& s = S();
  if (hwnd && !GetOrError(hwnd)) return 0;
  elapse = std::max<UINT>(elapse, 10);
  if (!hwnd) {
    static UINT_PTR next = 1;
    id = next++;
  }
  for (Timer& t : s.timers)
    if (t.hwnd == hwnd && t.id == id) {
      t.elapse = elapse;
      t.proc = proc;
      t.due = std::chrono::steady_clock::now() + std::chrono::milliseconds(elapse);
      return hwnd ? id : t.id;
    }
  s.timers.push_back(Timer{hwnd, id, elapse, proc, std::chrono::steady_clock::now() + std::chrono::milliseconds(elapse)});
  Touch();
  return hwnd ? (id ? id : 1) : id;
}

BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id) {
  State& s = S();
  auto it = std::find_if(s.timers.begin(), s.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == s.timers.end()) return FALSE;
  s.timers.erase(it);
  return TRUE;
}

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
    if (s.focus == hwnd || !Get(hwnd)) return old;
  }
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
  s.capture = nullptr;
  if (old) Send(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND WINAPI GetCapture(void) {
  State& s = S();
  return Get(s.capture) ? s.capture : nullptr;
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
  if (WindowAtPoint(s.cursorPos) != w || !PointIn(ClientScreenRect(w), s.cursorPos)) {
    PostMessageA(w->handle, WM_MOUSELEAVE, 0, 0);
    return TRUE;
  }
  s.trackLeave = w->handle;
  return TRUE;
}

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
