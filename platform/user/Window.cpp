// Window classes, windows, geometry, window longs and the default window procedure.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "../gdi/GdiInternal.h"
#include "UserState.h"

namespace tsy::user::detail {

State& S() {
  static State* state = new State();
  return *state;
}

bool RectEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

RECT RectAnd(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (RectEmpty(r)) r = RECT{0, 0, 0, 0};
  return r;
}

bool PointIn(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

static bool Contains(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

void Region::Add(const RECT& r) {
  if (RectEmpty(r)) return;
  for (const RECT& e : rects_)
    if (Contains(e, r)) return;
  rects_.erase(std::remove_if(rects_.begin(), rects_.end(), [&](const RECT& e) { return Contains(r, e); }),
               rects_.end());
  // Keep overlaps out so that the rectangles can be drawn one by one.
  Region piece;
  piece.rects_.push_back(r);
  for (const RECT& e : rects_) piece.Subtract(e);
  for (const RECT& p : piece.rects_) rects_.push_back(p);
  if (rects_.size() > 32) {
    RECT b = Bounds();
    rects_.assign(1, b);
  }
}

void Region::Subtract(const RECT& s) {
  if (RectEmpty(s)) return;
  std::vector<RECT> out;
  for (const RECT& r : rects_) {
    RECT i = RectAnd(r, s);
    if (RectEmpty(i)) {
      out.push_back(r);
      continue;
    }
    if (r.top < i.top) out.push_back(RECT{r.left, r.top, r.right, i.top});
    if (i.bottom < r.bottom) out.push_back(RECT{r.left, i.bottom, r.right, r.bottom});
    if (r.left < i.left) out.push_back(RECT{r.left, i.top, i.left, i.bottom});
    if (i.right < r.right) out.push_back(RECT{i.right, i.top, r.right, i.bottom});
  }
  rects_ = std::move(out);
}

void Region::Intersect(const RECT& c) {
  std::vector<RECT> out;
  for (const RECT& r : rects_) {
    RECT i = RectAnd(r, c);
    if (!RectEmpty(i)) out.push_back(i);
  }
  rects_ = std::move(out);
}

void Region::IntersectRegion(const Region& other) {
  std::vector<RECT> out;
  for (const RECT& r : rects_)
    for (const RECT& o : other.rects_) {
      RECT i = RectAnd(r, o);
      if (!RectEmpty(i)) out.push_back(i);
    }
  rects_ = std::move(out);
}

void Region::Offset(int dx, int dy) {
  for (RECT& r : rects_) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
  }
}

RECT Region::Bounds() const {
  if (rects_.empty()) return RECT{0, 0, 0, 0};
  RECT b = rects_[0];
  for (const RECT& r : rects_) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

DWORD Now() {
  using namespace std::chrono;
  return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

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

POINT ClientOrigin(const Window* w) {
  POINT p{0, 0};
  for (; w; w = w->parent) {
    p.x += w->rect.left;
    p.y += w->rect.top;
  }
  return p;
}

RECT ClientScreenRect(const Window* w) {
  POINT o = ClientOrigin(w);
  return RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
}

static RECT ScreenBounds() { return RECT{0, 0, gdi::kScreenWidth, gdi::kScreenHeight}; }

Region VisibleRegion(const Window* w) {
  Region region;
  if (!IsVisibleChain(w)) return region;
  RECT r = RectAnd(ClientScreenRect(w), ScreenBounds());
  for (const Window* a = w->parent; a; a = a->parent) r = RectAnd(r, ClientScreenRect(a));
  region.Add(r);
  // Top-level windows above this one's top-level window cover it.
  const Window* top = w;
  while (top->parent) top = top->parent;
  for (const Window* t : S().topLevels) {
    if (t == top) break;
    if (IsVisibleChain(t)) region.Subtract(ClientScreenRect(t));
  }
  if (w->style & WS_CLIPCHILDREN)
    for (const Window* c : w->children)
      if (IsVisibleChain(c)) region.Subtract(ClientScreenRect(c));
  return region;
}

static void ForEachWindow(Window* w, const std::function<void(Window*)>& fn) {
  fn(w);
  std::vector<Window*> kids = w->children;
  for (Window* c : kids)
    if (!c->destroyed) ForEachWindow(c, fn);
}

static bool IsInSubtree(const Window* w, const Window* root) {
  for (; w; w = w->parent)
    if (w == root) return true;
  return false;
}

void ExposeScreenArea(const RECT& screenRect, const Window* except) {
  std::vector<Window*> tops = S().topLevels;
  for (Window* t : tops) {
    ForEachWindow(t, [&](Window* w) {
      if (except && IsInSubtree(w, except)) return;
      if (!IsVisibleChain(w)) return;
      RECT c = ClientScreenRect(w);
      RECT i = RectAnd(c, screenRect);
      if (RectEmpty(i)) return;
      RECT local{i.left - c.left, i.top - c.top, i.right - c.left, i.bottom - c.top};
      w->update.Add(local);
      w->erase = true;
      Touch();
    });
  }
}

Window* WindowAtPoint(POINT p) {
  for (Window* t : S().topLevels) {
    if (!IsVisibleChain(t) || !PointIn(ClientScreenRect(t), p)) continue;
    Window* w = t;
    for (;;) {
      Window* hit = nullptr;
      for (Window* c : w->children)
        if (IsVisibleChain(c) && PointIn(ClientScreenRect(c), p)) {
          hit = c;
          break;
        }
      if (!hit || (hit->style & WS_DISABLED)) break;
      w = hit;
    }
    return w;
  }
  return nullptr;
}

LRESULT Send(Window* w, UINT msg, WPARAM wp, LPARAM lp) {
  if (!w || w->destroyed || !w->proc) return 0;
  State& s = S();
  ++s.dispatchDepth;
  LRESULT r = w->proc(w->handle, msg, wp, lp);
  --s.dispatchDepth;
  return r;
}

static std::string Lower(const char* name) {
  std::string n = name ? name : "";
  for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return n;
}

static WindowClass* FindClass(const char* name) {
  if (!name || IS_INTRESOURCE(name)) return nullptr;
  auto& classes = S().classes;
  auto it = classes.find(Lower(name));
  return it == classes.end() ? nullptr : it->second.get();
}

void RegisterSystemClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  InstallDCProvider();
  auto add = [](const char* name, WNDPROC proc, UINT style, int extra, HBRUSH brush) {
    auto c = std::make_unique<WindowClass>();
    c->name = name;
    c->proc = proc;
    c->style = style;
    c->wndExtra = extra;
    c->background = brush;
    c->system = true;
    S().classes[Lower(name)] = std::move(c);
  };
  add("button", ButtonProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | CS_PARENTDC, 0, nullptr);
  add("#32770", DefDlgProcA, CS_DBLCLKS | CS_SAVEBITS, DLGWINDOWEXTRA, nullptr);
  add("TsyMessageBox", MessageBoxProc, CS_SAVEBITS, 0, nullptr);
}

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

static ATOM Register(const WNDCLASSEXA& wc) {
  RegisterSystemClasses();
  if (!wc.lpszClassName || IS_INTRESOURCE(wc.lpszClassName) || !wc.lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WindowClass* existing = FindClass(wc.lpszClassName);
  if (existing && !existing->system) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto c = std::make_unique<WindowClass>();
  c->name = wc.lpszClassName;
  c->style = wc.style;
  c->proc = wc.lpfnWndProc;
  c->clsExtra = wc.cbClsExtra;
  c->wndExtra = std::max(0, wc.cbWndExtra);
  c->instance = wc.hInstance;
  c->icon = wc.hIcon;
  c->iconSm = wc.hIconSm;
  c->cursor = wc.hCursor;
  c->background = wc.hbrBackground;
  static ATOM atoms = 0xC000;
  S().classes[Lower(wc.lpszClassName)] = std::move(c);
  return atoms++;
}

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Register(*wc);
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXA ex{sizeof(WNDCLASSEXA), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance,
                 wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
  return Register(ex);
}

BOOL WINAPI UnregisterClassA(LPCSTR name, HINSTANCE) {
  WindowClass* c = FindClass(name);
  if (!c || c->system) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  for (auto& kv : S().windows)
    if (kv.second->cls == c && !kv.second->destroyed) return FALSE;
  S().classes.erase(Lower(name));
  return TRUE;
}

BOOL WINAPI GetClassInfoExA(HINSTANCE, LPCSTR name, LPWNDCLASSEXA out) {
  RegisterSystemClasses();
  WindowClass* c = FindClass(name);
  if (!c || !out) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  *out = WNDCLASSEXA{sizeof(WNDCLASSEXA), c->style, c->proc, c->clsExtra, c->wndExtra, c->instance, c->icon,
                     c->cursor, c->background, nullptr, name, c->iconSm};
  return TRUE;
}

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
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->parent = parentWindow;
  w->owner = owner;
  w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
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
  if (!parentWindow && !s.mainWindow && cls->proc != MessageBoxProc) s.mainWindow = handle;
  if (!parentWindow) StartRemoteListener();

  CREATESTRUCTA cs{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), windowName,
                   className, exStyle};
  if (!Send(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
      Send(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(handle);
    if (s.mainWindow == handle) s.mainWindow = nullptr;
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!Get(handle)) return nullptr;
  Send(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->rect.right - w->rect.left, w->rect.bottom - w->rect.top));
  Send(w, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
  if (!Get(handle)) return nullptr;
  if (style & WS_VISIBLE) ShowWindow(handle, SW_SHOW);
  return handle;
}

static void DestroyTree(Window* w) {
  State& s = S();
  w->destroying = true;
  Send(w, WM_DESTROY, 0, 0);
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
  s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(), [&](const Timer& t) { return t.hwnd == w->handle; }),
                 s.timers.end());
  if (w->onDestroy) w->onDestroy();
}

BOOL WINAPI DestroyWindow(HWND hwnd) {
  State& s = S();
  Window* w = GetOrError(hwnd);
  if (!w) return FALSE;
  if (w->destroying) return TRUE;
  // Owned windows go first.
  if (!w->parent) {
    std::vector<Window*> tops = s.topLevels;
    for (Window* t : tops)
      if (t->owner == hwnd && !t->destroyed) DestroyWindow(t->handle);
  }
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
    if (!next || !IsVisibleChain(next) || (next->style & WS_DISABLED)) {
      next = nullptr;
      for (Window* t : s.topLevels)
        if (IsVisibleChain(t) && !(t->style & WS_DISABLED)) {
          next = t;
          break;
        }
    }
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

BOOL WINAPI IsWindowEnabled(HWND hwnd) {
  Window* w = Get(hwnd);
  return w && !(w->style & WS_DISABLED);
}

BOOL WINAPI IsChild(HWND parent, HWND hwnd) {
  Window* p = Get(parent);
  Window* w = Get(hwnd);
  if (!p || !w) return FALSE;
  for (w = w->parent; w; w = w->parent)
    if (w == p) return TRUE;
  return FALSE;
}

static void BringToTop(Window* w) {
  State& s = S();
  if (w->parent) {
    auto& sib = w->parent->children;
    sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
    sib.insert(sib.begin(), w);
    return;
  }
  auto& tops = s.topLevels;
  if (!tops.empty() && tops.front() == w) return;
  tops.erase(std::remove(tops.begin(), tops.end(), w), tops.end());
  tops.insert(tops.begin(), w);
  // Owned windows stay above their owner.
  std::vector<Window*> owned;
  for (Window* t : tops)
    if (t != w && t->owner == w->handle) owned.push_back(t);
  for (Window* o : owned) {
    tops.erase(std::remove(tops.begin(), tops.end(), o), tops.end());
    tops.insert(tops.begin(), o);
  }
  if (IsVisibleChain(w)) {
    w->update.Clear();
    InvalidateInternal(w, nullptr, true);
  }
}

namespace tsy::user::detail {
void BringWindowToFront(Window* w) { BringToTop(w); }
}  // namespace tsy::user::detail

BOOL WINAPI BringWindowToTop(HWND hwnd) {
  Window* w = GetOrError(hwnd);
  if (!w) return FALSE;
  BringToTop(w);
  return TRUE;
}

BOOL WINAPI ShowWindow(HWND hwnd, int cmd) {
  if (tsy::user::IsRemoteWindow(hwnd)) {
    return RemoteShowWindow(hwnd, cmd);
  }
  State& s = S();
  Window* w = GetOrError(hwnd);
  if (!w) return FALSE;
  BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
  bool top = !w->parent;
  switch (cmd) {
    case SW_HIDE: {
      if (!wasVisible) return FALSE;
      bool chainVisible = IsVisibleChain(w);
      RECT area = ClientScreenRect(w);
      Send(w, WM_SHOWWINDOW, FALSE, 0);
      w->style &= ~WS_VISIBLE;
      if (chainVisible) ExposeScreenArea(area, w);
      // Focus and activation leave a hidden window.
      Window* f = Get(s.focus);
      for (Window* a = f; a; a = a->parent)
        if (a == w) {
          SetFocus(w->parent ? w->parent->handle : nullptr);
          break;
        }
      if (top && s.active == hwnd) {
        Window* next = Get(w->owner);
        if (next && (next->style & WS_DISABLED)) next = nullptr;
        if (!next)
          for (Window* t : s.topLevels)
            if (t != w && IsVisibleChain(t) && !(t->style & WS_DISABLED)) {
              next = t;
              break;
            }
        s.active = nullptr;
        if (next) ActivateWindow(next);
      }
      if (top && hwnd == s.mainWindow && s.backend) s.backend->ShowMain(false);
      return wasVisible;
    }
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      if (!wasVisible) {
        Send(w, WM_SHOWWINDOW, TRUE, 0);
        w->style |= WS_VISIBLE;
      }
      if (top && !w->minimized) {
        RECT area = ClientScreenRect(w);
        w->minimized = true;
        w->style |= WS_MINIMIZE;
        ExposeScreenArea(area, w);
        Send(w, WM_SIZE, SIZE_MINIMIZED, 0);
        if (hwnd == s.mainWindow && s.backend) s.backend->Minimize(true);
      }
      return wasVisible;
    default:
      break;
  }
  bool restored = false;
  if (top && w->minimized && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE) {
    w->minimized = false;
    w->style &= ~WS_MINIMIZE;
    restored = true;
    if (hwnd == s.mainWindow && s.backend) s.backend->Minimize(false);
    Send(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->rect.right - w->rect.left, w->rect.bottom - w->rect.top));
  }
  if (!wasVisible) {
    Send(w, WM_SHOWWINDOW, TRUE, 0);
    w->style |= WS_VISIBLE;
  }
  if (!wasVisible || restored) {
    w->update.Clear();
    InvalidateInternal(w, nullptr, true);
  }
  if (top) {
    // The real window follows what shows: the screen once the main window does, before that a box alone.
    if (s.backend && !wasVisible) {
      Window* main = Get(s.mainWindow);
      if (main == w)
        s.backend->ShowMain(true);
      else if (!main || !(main->style & WS_VISIBLE))
        s.backend->ShowAlone(hwnd);
    }
    if (cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && !(w->style & WS_DISABLED)) {
      BringToTop(w);
      if (s.appActive || !s.active)
        ActivateWindow(w);
      else
        s.lastActive = hwnd;
    }
  }
  return wasVisible;
}

static bool SetRectInternal(Window* w, RECT r, bool repaint) {
  RECT old = w->rect;
  bool moved = old.left != r.left || old.top != r.top;
  bool sized = (old.right - old.left) != (r.right - r.left) || (old.bottom - old.top) != (r.bottom - r.top);
  if (!moved && !sized) return true;
  bool visible = IsVisibleChain(w);
  RECT oldScreen = ClientScreenRect(w);
  WINDOWPOS pos{w->handle, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, 0};
  if (!moved) pos.flags |= SWP_NOMOVE;
  if (!sized) pos.flags |= SWP_NOSIZE;
  Send(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  w->rect = RECT{pos.x, pos.y, pos.x + std::max(0, pos.cx), pos.y + std::max(0, pos.cy)};
  if (visible) {
    ExposeScreenArea(oldScreen, w);
    if (repaint) {
      w->update.Clear();
      InvalidateInternal(w, nullptr, true);
    }
  }
  Send(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  return true;
}

BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  Window* w = GetOrError(hwnd);
  if (!w) return FALSE;
  return SetRectInternal(w, RECT{x, y, x + std::max(0, width), y + std::max(0, height)}, repaint != FALSE);
}

BOOL WINAPI SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  Window* w = GetOrError(hwnd);
  if (!w) return FALSE;
  RECT r = w->rect;
  if (!(flags & SWP_NOMOVE)) {
    r.right += x - r.left;
    r.bottom += y - r.top;
    r.left = x;
    r.top = y;
  }
  if (!(flags & SWP_NOSIZE)) {
    r.right = r.left + std::max(0, cx);
    r.bottom = r.top + std::max(0, cy);
  }
  SetRectInternal(w, r, !(flags & SWP_NOREDRAW));
  if (!(flags & SWP_NOZORDER) && (after == HWND_TOP || after == HWND_TOPMOST)) BringToTop(w);
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND hwnd, LPRECT r) {
  Window* w = GetOrError(hwnd);
  if (!w || !r) return FALSE;
  *r = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  return TRUE;
}

BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT r) {
  Window* w = GetOrError(hwnd);
  if (!w || !r) return FALSE;
  *r = ClientScreenRect(w);
  return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT p) {
  Window* w = GetOrError(hwnd);
  if (!w || !p) return FALSE;
  POINT o = ClientOrigin(w);
  p->x -= o.x;
  p->y -= o.y;
  return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT p) {
  Window* w = GetOrError(hwnd);
  if (!w || !p) return FALSE;
  POINT o = ClientOrigin(w);
  p->x += o.x;
  p->y += o.y;
  return TRUE;
}

int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT a{0, 0}, b{0, 0};
  if (from) {
    Window* w = GetOrError(from);
    if (!w) return 0;
    a = ClientOrigin(w);
  }
  if (to) {
    Window* w = GetOrError(to);
    if (!w) return 0;
    b = ClientOrigin(w);
  }
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELONG(dx, dy);
}

HWND WINAPI GetParent(HWND hwnd) {
  Window* w = GetOrError(hwnd);
  if (!w) return nullptr;
  if (w->parent) return w->parent->handle;
  return Get(w->owner) ? w->owner : nullptr;
}

HWND WINAPI GetDesktopWindow(void) { return nullptr; }

HWND WINAPI WindowFromPoint(POINT p) {
  Window* w = WindowAtPoint(p);
  return w ? w->handle : nullptr;
}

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

int WINAPI GetWindowTextA(HWND hwnd, LPSTR out, int max) {
  Window* w = GetOrError(hwnd);
  if (!w || !out || max <= 0) return 0;
  int n = std::min<int>(max - 1, static_cast<int>(w->text.size()));
  std::memcpy(out, w->text.data(), static_cast<size_t>(n));
  out[n] = 0;
  return n;
}

BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text) {
  Window* w = GetOrError(hwnd);
  if (!w) return FALSE;
  w->text = text ? text : "";
  if (w->button) InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

int WINAPI GetClassNameA(HWND hwnd, LPSTR out, int max) {
  Window* w = GetOrError(hwnd);
  if (!w || !out || max <= 0) return 0;
  int n = std::min<int>(max - 1, static_cast<int>(w->cls->name.size()));
  std::memcpy(out, w->cls->name.data(), static_cast<size_t>(n));
  out[n] = 0;
  return n;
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
      return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWLP_USERDATA:
      return w->userData;
    default:
      break;
  }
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
    std::memcpy(&old, w->extra.data() + index, sizeof old);
    std::memcpy(w->extra.data() + index, &value, sizeof value);
    return old;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

LONG WINAPI GetWindowLongA(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtrA(hwnd, index)); }

LONG WINAPI SetWindowLongA(HWND hwnd, int index, LONG value) {
  return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, value));
}

LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (!proc) return 0;
  State& s = S();
  ++s.dispatchDepth;
  LRESULT r = proc(hwnd, msg, wp, lp);
  --s.dispatchDepth;
  return r;
}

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
    Send(w, WM_CANCELMODE, 0, 0);
    w->style |= WS_DISABLED;
    // A disabled window loses the focus and the capture.
    Window* f = Get(s.focus);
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

BOOL WINAPI IsIconic(HWND hwnd) {
  if (tsy::user::IsRemoteWindow(hwnd)) {
    return RemoteIsIconic(hwnd);
  }
  Window* w = GetOrError(hwnd);
  return w && w->minimized ? TRUE : FALSE;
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

HBRUSH WINAPI GetSysColorBrush(int index) { return reinterpret_cast<HBRUSH>(static_cast<intptr_t>(index + 1)); }

LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = Get(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE:
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH brush = w->cls->background;
      if (!brush) return 0;
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wp), &r, brush);
      return 1;
    }
    case WM_SETCURSOR: {
      Window* p = w->parent;
      if (p && Send(p, WM_SETCURSOR, wp, lp)) return TRUE;
      if (LOWORD(lp) == HTCLIENT && w->cls->cursor) {
        SetCursor(w->cls->cursor);
        return TRUE;
      }
      if (static_cast<short>(LOWORD(lp)) == HTERROR &&
          (HIWORD(lp) == WM_LBUTTONDOWN || HIWORD(lp) == WM_RBUTTONDOWN))
        MessageBeep(0);
      return FALSE;
    }
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_MOUSEACTIVATE:
      return 1;  // MA_ACTIVATE
    case WM_ACTIVATE:
      if (LOWORD(wp) != WA_INACTIVE && !w->minimized) SetFocus(hwnd);
      return 0;
    case WM_NCACTIVATE:
      return TRUE;
    case WM_CANCELMODE:
      if (S().capture == hwnd) ReleaseCapture();
      return 0;
    case WM_WINDOWPOSCHANGED: {
      const WINDOWPOS* pos = reinterpret_cast<const WINDOWPOS*>(lp);
      if (pos && !(pos->flags & SWP_NOMOVE)) Send(w, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
      if (pos && !(pos->flags & SWP_NOSIZE) && Get(hwnd))
        Send(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->rect.right - w->rect.left, w->rect.bottom - w->rect.top));
      return 0;
    }
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORMSGBOX:
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_SYSCOMMAND:
      if ((wp & 0xFFF0) == SC_CLOSE) Send(w, WM_CLOSE, 0, 0);
      return 0;
    case WM_GETTEXT: {
      if (!lp || !wp) return 0;
      return GetWindowTextA(hwnd, reinterpret_cast<LPSTR>(lp), static_cast<int>(wp));
    }
    case WM_SETTEXT:
      w->text = lp ? reinterpret_cast<const char*>(lp) : "";
      return TRUE;
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_SYSKEYDOWN:
      if (wp == VK_F4 && (S().keyDown[VK_MENU])) Send(TopLevelOf(w), WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    default:
      return 0;
  }
}
