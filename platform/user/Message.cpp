// Messages: posted and sent messages, the order in which they are fetched, paint and timer messages,
// waiting, and calls run on the user-interface thread.
#include <algorithm>
#include <atomic>
#include <thread>

#include "gdi/GdiInternal.h"
#include "kernel/SleepHook.h"
#include "UserState.h"

namespace tsy::user::detail {

void Touch() {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  ++s.changeSeq;
}

void WakeUi() {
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
  // One wait, not a sleep and then a wait: until something new comes (at most the idle length),
  // then what is left of the time asked.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  if (milliseconds < kIdleSleepMs) WaitForChange(static_cast<int>(kIdleSleepMs));
  std::this_thread::sleep_until(end);
  return true;
}

}  // namespace tsy::user::detail

using namespace tsy::user::detail;

namespace tsy::user {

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

bool PaintPending() { return PendingPaint(nullptr) != nullptr; }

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
  s.timers.push_back(
      Timer{hwnd, id, elapse, proc, std::chrono::steady_clock::now() + std::chrono::milliseconds(elapse)});
  Touch();
  return hwnd ? (id ? id : 1) : id;
}

BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id) {
  State& s = S();
  auto it =
      std::find_if(s.timers.begin(), s.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == s.timers.end()) return FALSE;
  s.timers.erase(it);
  return TRUE;
}
