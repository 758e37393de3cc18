// Update regions, WM_PAINT, BeginPaint/EndPaint and the window device contexts.
#include <algorithm>
#include <set>

#include "gdi/GdiInternal.h"
#include "UserState.h"

namespace tsy::user::detail {

// Collects the areas of windows that need repainting and provides the device contexts to draw
// them. InvalidateRect adds to a window's update region in client coordinates, and UpdateWindow
// sends WM_PAINT down the tree where that region is not empty. BeginPaint takes the region over,
// clears it and returns a context clipped to it, which EndPaint deletes. Contexts made here are
// listed in WindowDCs(), so releasing one that is not in the list fails.
Window* PendingPaint(HWND filter);

// Takes a rectangle in client coordinates, or null for the whole client area, and cuts it to the
// window. An empty result changes nothing.
void InvalidateInternal(Window* w, const RECT* r, bool erase) {
  RECT client{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  RECT area = r ? RectAnd(*r, client) : client;
  if (RectEmpty(area)) return;
  w->update.Add(area);
  // The flag is only ever raised here; a later call without erase does not take back an earlier
  // request.
  if (erase) w->erase = true;
  Touch();
  if (w->style & WS_CLIPCHILDREN) return;
  // Children inside the area are invalidated with erase.
  for (Window* c : w->children) {
    if (c->destroyed || !(c->style & WS_VISIBLE)) continue;
    RECT i = RectAnd(area, c->rect);
    if (RectEmpty(i)) continue;
    // Shifts the overlap into the child's own coordinates: area {0,0,20,20} over a child at
    // {10,10,60,40} becomes {0,0,10,10}.
    RECT local{i.left - c->rect.left, i.top - c->rect.top, i.right - c->rect.left, i.bottom - c->rect.top};
    InvalidateInternal(c, &local, true);
  }
}

static std::set<HDC>& WindowDCs() {
  static std::set<HDC> dcs;
  return dcs;
}

static std::vector<RECT> ScreenClip(const Region& region) { return region.Rects(); }

static HDC MakeWindowDC(Window* w, const Region& visible) {
  HDC dc = gdi::CreateSurfaceDC(gdi::Screen(), ClientOrigin(w), ScreenClip(visible), w->handle);
  // A failed creation is not listed, so the set holds no null handle.
  if (dc) WindowDCs().insert(dc);
  return dc;
}

static HDC ProvideDC(HWND hwnd) {
  Window* w = Get(hwnd);
  if (!w) return nullptr;
  return MakeWindowDC(w, VisibleRegion(w));
}

static int ReleaseProvidedDC(HWND, HDC dc) {
  auto& dcs = WindowDCs();
  auto it = dcs.find(dc);
  if (it == dcs.end()) return 0;
  dcs.erase(it);
  DeleteDC(dc);
  return 1;
}

void InstallDCProvider() { gdi::SetWindowDCProvider(gdi::WindowDCProvider{ProvideDC, ReleaseProvidedDC}); }

}  // namespace tsy::user::detail

using namespace tsy::user::detail;

BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* r, BOOL erase) {
  if (!hwnd) {
    // Without a window, the same rectangle is applied to each top-level window in its own client
    // coordinates.
    for (Window* t : S().topLevels) InvalidateInternal(t, r, erase != FALSE);
    return TRUE;
  }
  Window* w = GetOrError(hwnd);
  if (!w) return FALSE;
  InvalidateInternal(w, r, erase != FALSE);
  return TRUE;
}

BOOL WINAPI ValidateRect(HWND hwnd, const RECT* r) {
  Window* w = GetOrError(hwnd);
  if (!w) return FALSE;
  if (!r) {
    w->update.Clear();
    w->erase = false;
  } else {
    w->update.Subtract(*r);
    // The pending erase is dropped only when nothing is left to repaint.
    if (w->update.Empty()) w->erase = false;
  }
  return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT r, BOOL erase) {
  Window* w = GetOrError(hwnd);
  if (!w) return FALSE;
  RECT b = w->update.Bounds();
  if (r) *r = b;
  // Reports the area without clearing it, so WM_PAINT is still due. The erase flag is cleared so
  // that BeginPaint does not erase a second time.
  if (erase && w->erase && !w->update.Empty()) {
    HDC dc = GetDC(hwnd);
    SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    ReleaseDC(hwnd, dc);
    w->erase = false;
  }
  return w->update.Empty() ? FALSE : TRUE;
}

static void UpdateTree(Window* w) {
  if (!IsVisibleChain(w)) return;
  if (!w->update.Empty()) Send(w, WM_PAINT, 0, 0);
  if (!Get(w->handle)) return;
  // Works on a copy, because a paint handler may add or remove children during the loop.
  std::vector<Window*> kids = w->children;
  for (Window* c : kids)
    if (!c->destroyed) UpdateTree(c);
}

BOOL WINAPI UpdateWindow(HWND hwnd) {
  Window* w = GetOrError(hwnd);
  if (!w) return FALSE;
  UpdateTree(w);
  return TRUE;
}

HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  Window* w = GetOrError(hwnd);
  if (!w || !ps) return nullptr;
  InstallDCProvider();
  // Region and flag are taken and cleared before WM_ERASEBKGND is sent, so anything invalidated by
  // that handler counts for the next paint.
  Region update = w->update;
  bool erase = w->erase;
  w->update.Clear();
  w->erase = false;
  Region clip = VisibleRegion(w);
  Region local = update;
  POINT o = ClientOrigin(w);
  // The clip is in screen coordinates: an update of {0,0,50,20} with the client origin at
  // (100,200) becomes {100,200,150,220}.
  local.Offset(o.x, o.y);
  clip.IntersectRegion(local);
  HDC dc = MakeWindowDC(w, clip);
  *ps = PAINTSTRUCT{};
  ps->hdc = dc;
  RECT client{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  // This is the bounding box in client coordinates, so it can be larger than the area the context
  // lets through.
  ps->rcPaint = RectAnd(update.Bounds(), client);
  ps->fErase = FALSE;
  // fErase is TRUE only when an erase was due and the handler returned 0, which leaves the
  // background to the caller.
  if (erase) ps->fErase = Send(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  return dc;
}

BOOL WINAPI EndPaint(HWND, const PAINTSTRUCT* ps) {
  if (!ps || !ps->hdc) return FALSE;
  auto& dcs = WindowDCs();
  auto it = dcs.find(ps->hdc);
  if (it == dcs.end()) return FALSE;
  dcs.erase(it);
  DeleteDC(ps->hdc);
  return TRUE;
}

HWND WINAPI WindowFromDC(HDC dc) {
  tsy::gdi::DcInfo info;
  if (!tsy::gdi::QueryDC(dc, &info)) return nullptr;
  return info.window;
}
