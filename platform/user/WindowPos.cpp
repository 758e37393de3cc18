// Window positions: client and screen rectangles, visible regions, z-order, showing, moving, mapping points.

#include <algorithm>

#include "gdi/GdiInternal.h"
#include "UserState.h"

using namespace tsy::user::detail;

namespace tsy::user::detail {

// Adds up the left and top of w and each ancestor, since every rect is stored relative to its
// parent. A child at (10,20) in a top-level window at (100,50) has its origin at (110,70). A null
// w gives (0,0).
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

// The part of w that can be drawn, in screen coordinates: its rectangle is clipped to the screen
// and to every ancestor, then the windows in front are cut out. It is empty when w is not showing.
Region VisibleRegion(const Window* w) {
  Region region;
  if (!IsVisibleChain(w)) return region;
  RECT r = RectAnd(ClientScreenRect(w), ScreenBounds());
  for (const Window* a = w->parent; a; a = a->parent) r = RectAnd(r, ClientScreenRect(a));
  region.Add(r);
  // Top-level windows above this one's top-level window cover it.
  const Window* top = w;
  while (top->parent) top = top->parent;
  // topLevels runs from front to back, so the loop stops at the window's own top-level window;
  // those after it lie behind and cover nothing.
  for (const Window* t : S().topLevels) {
    if (t == top) break;
    if (IsVisibleChain(t)) region.Subtract(ClientScreenRect(t));
  }
  // Without WS_CLIPCHILDREN the area under the children stays in the region, so the parent may
  // paint there.
  if (w->style & WS_CLIPCHILDREN)
    for (const Window* c : w->children)
      if (IsVisibleChain(c)) region.Subtract(ClientScreenRect(c));
  return region;
}

static void ForEachWindow(Window* w, const std::function<void(Window*)>& fn) {
  fn(w);
  // A copy is walked so that fn can change w->children without upsetting the loop; children marked
  // destroyed meanwhile are skipped.
  std::vector<Window*> kids = w->children;
  for (Window* c : kids)
    if (!c->destroyed) ForEachWindow(c, fn);
}

static bool IsInSubtree(const Window* w, const Window* root) {
  for (; w; w = w->parent)
    if (w == root) return true;
  return false;
}

// Marks for repainting whatever lies in a screen area that a window has just left. The subtree of
// except is passed over, because callers give the window that moved or went away.
void ExposeScreenArea(const RECT& screenRect, const Window* except) {
  std::vector<Window*> tops = S().topLevels;
  for (Window* t : tops) {
    ForEachWindow(t, [&](Window* w) {
      if (except && IsInSubtree(w, except)) return;
      if (!IsVisibleChain(w)) return;
      RECT c = ClientScreenRect(w);
      RECT i = RectAnd(c, screenRect);
      if (RectEmpty(i)) return;
      // Update regions are kept in client coordinates. For a large window at (100,50), the screen
      // area (90,60,150,80) is cut to (100,60,150,80) and stored as (0,10,50,30).
      RECT local{i.left - c.left, i.top - c.top, i.right - c.left, i.bottom - c.top};
      w->update.Add(local);
      w->erase = true;
      Touch();
    });
  }
}

// Takes the frontmost showing top-level window that holds p, then goes down one child level at a
// time until no child is hit. Windows behind that top-level one are not tried.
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
      // A disabled child ends the descent, so its parent gets the point. A sibling behind the
      // disabled child is not tried either.
      if (!hit || (hit->style & WS_DISABLED)) break;
      w = hit;
    }
    return w;
  }
  return nullptr;
}

}  // namespace tsy::user::detail

// The front of a list is the top of the z-order. A child only moves among its siblings and nothing
// is repainted here; a top-level window also brings the windows it owns.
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
  // The owned windows are collected first because the next loop reorders tops, which would
  // invalidate the iterators of this one.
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
  // This is the window's own style bit, not whether its parents show, and it is the return value:
  // the state before the call.
  BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
  bool top = !w->parent;
  switch (cmd) {
    case SW_HIDE: {
      if (!wasVisible) return FALSE;
      // Visibility and area are taken before the style bit is cleared; afterwards the chain would
      // count as hidden and nothing underneath would be exposed.
      bool chainVisible = IsVisibleChain(w);
      RECT area = ClientScreenRect(w);
      Send(w, WM_SHOWWINDOW, FALSE, 0);
      w->style &= ~WS_VISIBLE;
      if (chainVisible) ExposeScreenArea(area, w);
      // Focus and activation leave a hidden window.
      Window* f = Get(s.focus);
      // Walking up from the focus window also catches focus held by a descendant of w. Focus then
      // goes to the parent, or to no window for a top-level one.
      for (Window* a = f; a; a = a->parent)
        if (a == w) {
          SetFocus(w->parent ? w->parent->handle : nullptr);
          break;
        }
      if (top && s.active == hwnd) {
        // The owner is activated next if it is enabled, otherwise the frontmost other top-level
        // window that shows and is enabled. If there is none, no window stays active.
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
      // Only top-level windows are minimized; a child is merely made visible by these commands.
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
  // SW_SHOWNA and SW_SHOWNOACTIVATE leave a minimized window minimized.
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
    // The whole client area is invalidated next, so older partial updates are dropped first.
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
      // While the application is inactive and some window is already active, w is only remembered
      // in lastActive instead of being activated.
      if (s.appActive || !s.active)
        ActivateWindow(w);
      else
        s.lastActive = hwnd;
    }
  }
  return wasVisible;
}

// Shared by MoveWindow and SetWindowPos. An unchanged rectangle sends no messages and repaints
// nothing.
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
  // The rectangle is read back from pos because the window procedure may have changed it during
  // WM_WINDOWPOSCHANGING. Negative sizes become 0.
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
    // Right and bottom shift by the same distance, so the size is kept: (10,10,110,60) moved to
    // (30,20) becomes (30,20,130,70). The left and top must be overwritten last.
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

// A window has no separate frame here, so its window rectangle is its client rectangle in screen
// coordinates.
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
  // A null handle stands for the screen, origin (0,0). From origin (110,70) to (100,50) the shift
  // is (10,20): point (5,5) becomes (15,25) and the result is 0x0014000A, x in the low word.
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELONG(dx, dy);
}

HWND WINAPI WindowFromPoint(POINT p) {
  Window* w = WindowAtPoint(p);
  return w ? w->handle : nullptr;
}

BOOL WINAPI IsIconic(HWND hwnd) {
  // Remote windows are answered before the local lookup; an unknown local handle gives FALSE.
  if (tsy::user::IsRemoteWindow(hwnd)) {
    return RemoteIsIconic(hwnd);
  }
  Window* w = GetOrError(hwnd);
  return w && w->minimized ? TRUE : FALSE;
}
