// Private state of the user part.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "UserInternal.h"

namespace tsy::user::detail {

// A set of rectangles (screen or client coordinates), not necessarily minimal.
class Region {
 public:
  bool Empty() const { return rects_.empty(); }
  const std::vector<RECT>& Rects() const { return rects_; }
  void Clear() { rects_.clear(); }
  void Add(const RECT& r);
  void Subtract(const RECT& r);
  void Intersect(const RECT& r);
  void IntersectRegion(const Region& other);
  void Offset(int dx, int dy);
  RECT Bounds() const;

 private:
  std::vector<RECT> rects_;
};

bool RectEmpty(const RECT& r);
RECT RectAnd(const RECT& a, const RECT& b);
bool PointIn(const RECT& r, POINT p);

struct WindowClass {
  std::string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int clsExtra = 0;
  int wndExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON iconSm = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  bool system = false;
};

struct ButtonState {
  bool pushed = false;
  bool focused = false;
  bool mousePressed = false;  // left button went down on it and it holds the capture
  bool spacePressed = false;
  UINT check = 0;
};

struct DialogState {
  DLGPROC proc = nullptr;
  INT_PTR result = 0;
  bool ended = false;
  bool modal = false;
  LRESULT msgResult = 0;
  LONG_PTR user = 0;
  HWND lastFocus = nullptr;
  WORD defId = IDOK;
};

struct Window {
  HWND handle = nullptr;
  WindowClass* cls = nullptr;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  struct Window* parent = nullptr;       // child windows only
  HWND owner = nullptr;                  // top-level windows only
  std::vector<struct Window*> children;  // front is the top of the z-order
  RECT rect{};                           // window rectangle: parent client (child) or screen (top-level)
  LONG_PTR id = 0;
  LONG_PTR userData = 0;
  HINSTANCE instance = nullptr;
  std::string text;
  std::vector<uint8_t> extra;
  Region update;  // client coordinates
  bool erase = false;
  bool destroyed = false;
  bool destroying = false;
  bool minimized = false;
  std::unique_ptr<ButtonState> button;
  std::unique_ptr<DialogState> dialog;
  std::function<void()> onDestroy;
};

enum class InputKind { Move, Button, Key, Activate, Close, Minimize };
struct InputEvent {
  InputKind kind;
  int x = 0;
  int y = 0;
  MouseButton button = MouseButton::None;
  bool down = false;
  bool positioned = false;
  UINT key = 0;
  DWORD time = 0;
};

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT elapse;
  TIMERPROC proc;
  std::chrono::steady_clock::time_point due;
};

struct State {
  // Owned by the user-interface thread.
  std::map<std::string, std::unique_ptr<WindowClass>> classes;  // key: lower-case name
  std::unordered_map<uintptr_t, Window*> windows;
  std::vector<std::unique_ptr<Window>> all;  // every window ever made (destroyed ones stay, unreachable)
  std::vector<Window*> topLevels;            // front is the top of the z-order
  unsigned nextSlot = 1;
  HWND focus = nullptr;
  HWND capture = nullptr;
  HWND active = nullptr;
  HWND lastActive = nullptr;
  HWND mainWindow = nullptr;
  bool appActive = false;
  HWND trackLeave = nullptr;
  HCURSOR cursor = nullptr;
  int cursorCount = 0;
  POINT cursorPos{512, 384};
  bool clipping = false;
  RECT clipRect{};
  bool keyDown[256] = {};
  bool buttonDown[3] = {};
  // Double clicks.
  HWND lastClickWindow = nullptr;
  UINT lastClickMessage = 0;
  DWORD lastClickTime = 0;
  POINT lastClickPos{};
  std::vector<Timer> timers;
  std::deque<MSG> cooked;  // input turned into messages, not yet taken
  DWORD messageTime = 0;
  int dispatchDepth = 0;

  // Shared with other threads (under lock).
  std::mutex lock;
  std::condition_variable wake;
  bool woken = false;
  std::deque<MSG> posted;
  std::deque<InputEvent> input;
  std::deque<std::function<void()>> calls;
  bool quitPending = false;
  int quitCode = 0;
  uint64_t changeSeq = 0;  // bumped by every post, input, call, invalidation
  uint64_t seenSeq = 0;    // what Peek/Get last looked at
  // Idle state for drivers.
  std::condition_variable idleChanged;
  uint64_t idleCount = 0;
  bool blocked = false;

  Backend* backend = nullptr;
};

State& S();
Window* Get(HWND hwnd);         // null for stale or wrong handles (sets no error)
Window* GetOrError(HWND hwnd);  // as Get, setting ERROR_INVALID_WINDOW_HANDLE
Window* TopLevelOf(Window* w);
bool IsVisibleChain(const Window* w);
bool IsEnabledChain(const Window* w);
RECT ClientScreenRect(const Window* w);
POINT ClientOrigin(const Window* w);
Region VisibleRegion(const Window* w);
void InvalidateInternal(Window* w, const RECT* r, bool erase);
void ExposeScreenArea(const RECT& screenRect, const Window* except);
Window* WindowAtPoint(POINT screen);
LRESULT Send(Window* w, UINT msg, WPARAM wp, LPARAM lp);
void Touch();                              // something changed that a waiting message call should see
void WakeUi();                             // as Touch, and wakes a waiting message call and the backend; any thread
bool Cook(const InputEvent& e, MSG* out);  // one input event as a message; false when it makes none
WindowClass* FindClass(const char* name);  // by name without regard to case; null for none
void ActivateWindow(Window* w);
void DeactivateApp();
void ActivateApp();
void OnWindowGone(Window* w);
DWORD Now();
void RegisterSystemClasses();
LRESULT CALLBACK ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK MessageBoxProc(HWND, UINT, WPARAM, LPARAM);
bool DialogKey(Window* dlg, const MSG& msg);
void ProcessCalls();
void InstallDCProvider();
Window* PendingPaint(HWND filter);
void BringWindowToFront(Window* w);
// Calls on a window of another process.
BOOL RemoteShowWindow(HWND hwnd, int cmd);
BOOL RemoteEnableWindow(HWND hwnd, BOOL enable);
BOOL RemoteIsIconic(HWND hwnd);
BOOL RemoteSetForegroundWindow(HWND hwnd);
void StartRemoteListener();

}  // namespace tsy::user::detail
