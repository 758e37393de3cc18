// Device contexts: the screen surface and its window contexts, memory and printer contexts, their state.
#include <algorithm>
#include <utility>

#include "GdiObjects.h"

using namespace tsy::gdi;

namespace tsy::gdi {

namespace {

// The function-local static starts with both callbacks null, so until SetWindowDCProvider runs,
// GetDC for a window returns null and ReleaseDC on a context not flagged as screen returns 0.
WindowDCProvider& Provider() {
  static WindowDCProvider provider{nullptr, nullptr};
  return provider;
}

// Builds a context with the stock white brush, black pen and system font, registers it and stores
// the new handle in *handle. The raw pointer is taken before the move because the registry then
// owns the object. Callers in this file hold Lock() around the call and fill in the fields
// specific to their kind afterwards.
Dc* NewDc(DcKind kind, uintptr_t* handle) {
  auto dc = std::make_unique<Dc>();
  dc->kind = kind;
  Dc* raw = dc.get();
  raw->state.brush = StockObjectHandle(WHITE_BRUSH);
  raw->state.pen = StockObjectHandle(BLACK_PEN);
  raw->state.font = StockObjectHandle(SYSTEM_FONT);
  *handle = Register(std::move(dc));
  // Each of these selections is paired with a Deselect in DeleteDC or RestoreDC. Any new way of
  // storing a handle in the state has to keep that pairing.
  Select(raw->state.brush);
  Select(raw->state.pen);
  Select(raw->state.font);
  return raw;
}

}  // namespace

}  // namespace tsy::gdi

namespace tsy::gdi {

Surface::Surface(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}

// Keeps one bounding rectangle, not a list. Marking (0,0,10,10) and then (90,90,100,100) leaves
// (0,0,100,100) dirty, including the untouched middle.
void Surface::MarkDirty(const RECT& r) {
  RECT c{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, width),
         std::min<LONG>(r.bottom, height)};
  // Rectangles that are empty, inverted or wholly off the surface end here, so they can't stretch
  // the union below.
  if (c.left >= c.right || c.top >= c.bottom) return;
  std::lock_guard<std::mutex> lock(dirtyLock_);
  if (dirty_.left >= dirty_.right || dirty_.top >= dirty_.bottom) {
    dirty_ = c;
  } else {
    dirty_.left = std::min(dirty_.left, c.left);
    dirty_.top = std::min(dirty_.top, c.top);
    dirty_.right = std::max(dirty_.right, c.right);
    dirty_.bottom = std::max(dirty_.bottom, c.bottom);
  }
}

// Reading and clearing happen under one lock, so a MarkDirty from another thread lands either in
// this result or in the next one. The area is cleared even when out is null.
bool Surface::TakeDirty(RECT* out) {
  std::lock_guard<std::mutex> lock(dirtyLock_);
  bool any = dirty_.left < dirty_.right && dirty_.top < dirty_.bottom;
  if (out) *out = any ? dirty_ : RECT{0, 0, 0, 0};
  dirty_ = RECT{0, 0, 0, 0};
  return any;
}

bool Surface::IsDirty() const {
  std::lock_guard<std::mutex> lock(dirtyLock_);
  return dirty_.left < dirty_.right && dirty_.top < dirty_.bottom;
}

Surface& Screen() {
  static Surface screen(kScreenWidth, kScreenHeight);
  return screen;
}

// Stores the address of surface without taking ownership, so the surface must outlive the context.
// Only the pixel resolution in caps follows the surface; the other capabilities keep their
// defaults.
HDC CreateSurfaceDC(Surface& surface, POINT origin, std::vector<RECT> clip, HWND window) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  uintptr_t h;
  Dc* dc = NewDc(DcKind::Surface, &h);
  dc->surface = &surface;
  dc->origin = origin;
  dc->clip = std::move(clip);
  dc->window = window;
  dc->caps.horzRes = surface.width;
  dc->caps.vertRes = surface.height;
  return reinterpret_cast<HDC>(h);
}

// Replaces origin and clip together under the lock. The surface, window and selected objects stay
// as they were, so the handle keeps its drawing state when its window moves.
bool SetSurfaceDC(HDC hdc, POINT origin, std::vector<RECT> clip) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Dc* dc = FindDc(hdc);
  if (!dc || dc->kind != DcKind::Surface) return false;
  dc->origin = origin;
  dc->clip = std::move(clip);
  return true;
}

HDC CreatePrinterDC(const DeviceCaps& caps, std::unique_ptr<PrintJob> job) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  // Tested before NewDc so that a missing job leaves no half-built context registered.
  if (!job) return nullptr;
  uintptr_t h;
  Dc* dc = NewDc(DcKind::Printer, &h);
  dc->caps = caps;
  dc->job = std::move(job);
  return reinterpret_cast<HDC>(h);
}

// The context keeps ownership of the returned job, so the pointer must not be used after DeleteDC
// on that handle.
PrintJob* PrinterJob(HDC hdc) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Dc* dc = FindDc(hdc);
  return dc && dc->kind == DcKind::Printer ? dc->job.get() : nullptr;
}

// A null out turns this into a pure liveness test, which is how IsLiveDC uses it. On failure *out
// is left untouched; on success the clip list and caps are copies that later changes to the
// context don't affect.
bool QueryDC(HDC hdc, DcInfo* out) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Dc* dc = FindDc(hdc);
  if (!dc) return false;
  if (out) {
    out->kind = dc->kind;
    out->window = dc->window;
    out->surface = dc->surface;
    out->origin = dc->origin;
    out->clip = dc->clip;
    out->caps = dc->caps;
  }
  return true;
}

bool IsLiveDC(HDC hdc) { return QueryDC(hdc, nullptr); }

void SetWindowDCProvider(const WindowDCProvider& provider) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Provider() = provider;
}

}  // namespace tsy::gdi

HDC WINAPI GetDC(HWND hWnd) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  // A null window bypasses the provider: each call creates a fresh context over the whole screen,
  // which the caller must give back through ReleaseDC. The lock is recursive, so CreateSurfaceDC
  // can take it again here.
  if (!hWnd) {
    HDC dc = CreateSurfaceDC(Screen(), POINT{0, 0}, {RECT{0, 0, kScreenWidth, kScreenHeight}}, nullptr);
    // This flag is what lets ReleaseDC tell a screen context, which it deletes itself, from one
    // that belongs to the provider.
    FindDc(dc)->screen = true;
    return dc;
  }
  auto get = Provider().getDC;
  return get ? get(hWnd) : nullptr;
}

int WINAPI ReleaseDC(HWND hWnd, HDC hDC) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Dc* dc = FindDc(hDC);
  if (!dc) return 0;
  if (dc->screen) {
    // A screen context was obtained with a null window, so naming a window here is a mismatch: the
    // call returns 0 and the context stays alive.
    if (hWnd) return 0;
    DeleteDC(hDC);
    return 1;
  }
  auto rel = Provider().releaseDC;
  return rel ? rel(hWnd, hDC) : 0;
}

// A null hdc gives a memory context with default capabilities, while a non-null handle that isn't
// live fails. Capabilities are copied from the base, so a memory context made from a printer
// reports the printer's resolution and technology.
HDC WINAPI CreateCompatibleDC(HDC hdc) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Dc* base = nullptr;
  if (hdc) {
    base = FindDc(hdc);
    if (!base) return nullptr;
  }
  uintptr_t h;
  Dc* dc = NewDc(DcKind::Memory, &h);
  if (base) dc->caps = base->caps;
  // A memory context starts with the stock bitmap selected, so it has a bitmap before the caller
  // selects one.
  SelectBitmapInto(dc, h, StockBitmap());
  return reinterpret_cast<HDC>(h);
}

BOOL WINAPI DeleteDC(HDC hdc) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  // The bitmap is taken out of a memory context before the context goes away, undoing the
  // selection made by CreateCompatibleDC or by a later select.
  if (dc->kind == DcKind::Memory) SelectBitmapInto(dc, dc->handle, 0);
  Deselect(dc->state.brush);
  Deselect(dc->state.pen);
  Deselect(dc->state.font);
  // Levels pushed by SaveDC and never restored still hold their own selections, so these are
  // dropped as well as the current ones.
  for (auto& s : dc->saved) {
    Deselect(s.brush);
    Deselect(s.pen);
    Deselect(s.font);
  }
  // Comes last because the state and saved levels are read through dc up to this point.
  Unregister(dc->handle);
  return TRUE;
}

int WINAPI GetDeviceCaps(HDC hdc, int index) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Dc* dc = FindDc(hdc);
  if (!dc) return 0;
  const DeviceCaps& c = dc->caps;
  switch (index) {
    case DRIVERVERSION:
      return 0x4000;
    case TECHNOLOGY:
      return c.technology;
    case HORZSIZE:
      return c.horzSize;
    case VERTSIZE:
      return c.vertSize;
    case HORZRES:
      return c.horzRes;
    case VERTRES:
      return c.vertRes;
    case BITSPIXEL:
      return c.bitsPixel;
    case PLANES:
      return c.planes;
    case NUMCOLORS:
      // Depths above 8 bits report -1 instead of a count; 8 bits gives 1 << 8 = 256. The test also
      // keeps the shift from running at 32 bits.
      return c.bitsPixel > 8 ? -1 : (1 << c.bitsPixel);
    case RASTERCAPS:
      return c.rasterCaps;
    case LOGPIXELSX:
      return c.logPixelsX;
    case LOGPIXELSY:
      return c.logPixelsY;
    case ASPECTX:
    case ASPECTY:
      return 36;
    case ASPECTXY:
      // The diagonal of the 36 by 36 aspect values above: the square root of 2592 is about 50.9,
      // rounded to 51.
      return 51;
    case SIZEPALETTE:
    case NUMRESERVED:
      return 0;
    case COLORRES:
      return 24;
    case PHYSICALWIDTH:
      return c.physicalWidth;
    case PHYSICALHEIGHT:
      return c.physicalHeight;
    case PHYSICALOFFSETX:
      return c.physicalOffsetX;
    case PHYSICALOFFSETY:
      return c.physicalOffsetY;
    case VREFRESH:
      // Refresh rate and desktop size are reported for raster displays only; a printer context
      // gets 0 even though its caps carry a default refresh rate.
      return c.technology == DT_RASDISPLAY ? c.vRefresh : 0;
    case DESKTOPHORZRES:
      return c.technology == DT_RASDISPLAY ? c.horzRes : 0;
    case DESKTOPVERTRES:
      return c.technology == DT_RASDISPLAY ? c.vertRes : 0;
    default:
      return 0;
  }
}

// Pushes a copy of the state and returns the new depth, so the first save yields 1 and 0 is left
// to mean failure.
int WINAPI SaveDC(HDC hdc) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Dc* dc = FindDc(hdc);
  if (!dc) return 0;
  dc->saved.push_back(dc->state);
  // The same handles now sit in both the current state and the saved copy, so each is selected a
  // second time.
  Select(dc->state.brush);
  Select(dc->state.pen);
  Select(dc->state.font);
  return static_cast<int>(dc->saved.size());
}

BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Dc* dc = FindDc(hdc);
  if (!dc || dc->saved.empty()) return FALSE;
  int n = static_cast<int>(dc->saved.size());
  // Positive values name an absolute level and negative ones count back from the newest. With
  // three saves, -1 gives 3 + (-1) + 1 = 3, the latest, and -3 gives 1. Zero falls outside the
  // range check and fails.
  int target = nSavedDC < 0 ? n + nSavedDC + 1 : nSavedDC;
  if (target < 1 || target > n) return FALSE;
  Deselect(dc->state.brush);
  Deselect(dc->state.pen);
  Deselect(dc->state.font);
  // The saved level's selections pass to the current state along with the handles, so nothing is
  // selected again here, and the loop below skips this level.
  dc->state = dc->saved[target - 1];
  for (int i = n - 1; i >= target; --i) {
    Deselect(dc->saved[i].brush);
    Deselect(dc->saved[i].pen);
    Deselect(dc->saved[i].font);
  }
  // Drops the restored level as well as the newer ones. With three saves, restoring level 2 leaves
  // one entry, so the next SaveDC returns 2.
  dc->saved.resize(target - 1);
  return TRUE;
}

namespace {

// Runs f on the live device context behind hdc; fail when there is none.
template <class R, class F>
R WithDc(HDC hdc, R fail, F f) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Dc* dc = FindDc(hdc);
  return dc ? static_cast<R>(f(*dc)) : fail;
}

}  // namespace

int WINAPI SetStretchBltMode(HDC hdc, int mode) {
  // Modes outside the range are refused before the handle is looked at. Valid modes start at 1, so
  // a returned 0 can't be confused with a previous mode.
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return WithDc<int>(hdc, 0, [&](Dc& dc) { return std::exchange(dc.state.stretchMode, mode); });
}

int WINAPI GetStretchBltMode(HDC hdc) {
  return WithDc<int>(hdc, 0, [](Dc& dc) { return dc.state.stretchMode; });
}

int WINAPI SetBkMode(HDC hdc, int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return WithDc<int>(hdc, 0, [&](Dc& dc) { return std::exchange(dc.state.bkMode, mode); });
}

int WINAPI GetBkMode(HDC hdc) {
  return WithDc<int>(hdc, 0, [](Dc& dc) { return dc.state.bkMode; });
}

COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) {
  // The top byte is dropped, so 0x02112233 is stored as 0x00112233. A stored colour therefore
  // can't equal CLR_INVALID, which stays unambiguous as the failure result.
  return WithDc<COLORREF>(hdc, CLR_INVALID, [&](Dc& dc) { return std::exchange(dc.state.bkColor, color & 0xFFFFFF); });
}

COLORREF WINAPI GetBkColor(HDC hdc) {
  return WithDc<COLORREF>(hdc, CLR_INVALID, [](Dc& dc) { return dc.state.bkColor; });
}

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
  return WithDc<COLORREF>(hdc, CLR_INVALID,
                          [&](Dc& dc) { return std::exchange(dc.state.textColor, color & 0xFFFFFF); });
}

COLORREF WINAPI GetTextColor(HDC hdc) {
  return WithDc<COLORREF>(hdc, CLR_INVALID, [](Dc& dc) { return dc.state.textColor; });
}

COLORREF WINAPI SetDCBrushColor(HDC hdc, COLORREF color) {
  return WithDc<COLORREF>(hdc, CLR_INVALID,
                          [&](Dc& dc) { return std::exchange(dc.state.dcBrushColor, color & 0xFFFFFF); });
}

BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  // The old origin is copied out before it is overwritten; lppt may be null when the caller
  // doesn't need it.
  if (lppt) *lppt = dc->state.brushOrg;
  dc->state.brushOrg = POINT{x, y};
  return TRUE;
}

BOOL WINAPI GdiFlush(void) { return TRUE; }
