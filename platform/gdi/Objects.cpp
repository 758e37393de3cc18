// Handles, device contexts, bitmaps, brushes and their selection.
#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>
#include <utility>

#include "GdiObjects.h"

namespace tsy::gdi {

namespace {

constexpr int64_t kMaxBitmapBytes = int64_t(512) << 20;

struct Table {
  std::unordered_map<uintptr_t, std::unique_ptr<Object>> objects;
  uintptr_t next = 0x100;
  uintptr_t stock[20] = {};
  uintptr_t stockBitmap = 0;
  WindowDCProvider provider{nullptr, nullptr};
};

Table& T() {
  static Table table;
  return table;
}

uintptr_t MakeStock(std::unique_ptr<Object> o) {
  o->stock = true;
  return Register(std::move(o));
}

std::unique_ptr<Brush> SolidBrush(uint32_t rgb) {
  auto b = std::make_unique<Brush>();
  b->rgb = rgb;
  return b;
}

void InitStock() {
  Table& t = T();
  if (t.stockBitmap) return;
  t.stock[WHITE_BRUSH] = MakeStock(SolidBrush(0xFFFFFF));
  t.stock[LTGRAY_BRUSH] = MakeStock(SolidBrush(0xC0C0C0));
  t.stock[GRAY_BRUSH] = MakeStock(SolidBrush(0x808080));
  t.stock[DKGRAY_BRUSH] = MakeStock(SolidBrush(0x404040));
  t.stock[BLACK_BRUSH] = MakeStock(SolidBrush(0x000000));
  auto nb = std::make_unique<Brush>();
  nb->null = true;
  t.stock[NULL_BRUSH] = MakeStock(std::move(nb));
  auto dcb = std::make_unique<Brush>();
  dcb->dcBrush = true;
  t.stock[DC_BRUSH] = MakeStock(std::move(dcb));
  for (int i : {WHITE_PEN, BLACK_PEN, NULL_PEN, DC_PEN}) t.stock[i] = MakeStock(std::make_unique<Plain>(Tag::Pen));
  for (int i : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT, DEVICE_DEFAULT_FONT, SYSTEM_FIXED_FONT,
                DEFAULT_GUI_FONT})
    t.stock[i] = MakeStock(std::make_unique<Plain>(Tag::Font));
  t.stock[DEFAULT_PALETTE] = MakeStock(std::make_unique<Plain>(Tag::Palette));
  auto bm = MakeBitmap(1, 1, 1, true, 2);
  bm->colours = {0x000000, 0xFFFFFF};
  t.stockBitmap = MakeStock(std::move(bm));
}

void Select(uintptr_t h) {
  if (Object* o = Find(h)) o->selections++;
}
void Deselect(uintptr_t h) {
  if (Object* o = Find(h)) o->selections = std::max(0, o->selections - 1);
}

Dc* NewDc(DcKind kind, uintptr_t* handle) {
  InitStock();
  auto dc = std::make_unique<Dc>();
  dc->kind = kind;
  Dc* raw = dc.get();
  raw->state.brush = T().stock[WHITE_BRUSH];
  raw->state.pen = T().stock[BLACK_PEN];
  raw->state.font = T().stock[SYSTEM_FONT];
  *handle = Register(std::move(dc));
  Select(raw->state.brush);
  Select(raw->state.pen);
  Select(raw->state.font);
  return raw;
}

void SelectBitmapInto(Dc* dc, uintptr_t dch, uintptr_t bmh) {
  if (Bitmap* old = FindBitmap(reinterpret_cast<void*>(dc->bitmap))) {
    old->selectedInto = nullptr;
    Deselect(dc->bitmap);
  }
  dc->bitmap = bmh;
  if (Bitmap* bm = FindBitmap(reinterpret_cast<void*>(bmh))) {
    if (!bm->stock) bm->selectedInto = reinterpret_cast<HDC>(dch);
    Select(bmh);
  }
}

}  // namespace

std::recursive_mutex& Lock() {
  static std::recursive_mutex m;
  return m;
}

uintptr_t Register(std::unique_ptr<Object> object) {
  Table& t = T();
  uintptr_t h = (t.next++ << 4) | static_cast<uintptr_t>(object->tag);
  object->handle = h;
  t.objects.emplace(h, std::move(object));
  return h;
}

Object* Find(uintptr_t h) {
  auto& m = T().objects;
  auto it = m.find(h);
  return it == m.end() ? nullptr : it->second.get();
}
Object* Find(const void* h) { return Find(reinterpret_cast<uintptr_t>(h)); }

Dc* FindDc(const void* h) {
  Object* o = Find(h);
  return o && o->tag == Tag::Dc ? static_cast<Dc*>(o) : nullptr;
}
Bitmap* FindBitmap(const void* h) {
  Object* o = Find(h);
  return o && o->tag == Tag::Bitmap ? static_cast<Bitmap*>(o) : nullptr;
}
Brush* FindBrush(const void* h) {
  Object* o = Find(h);
  return o && o->tag == Tag::Brush ? static_cast<Brush*>(o) : nullptr;
}

void Unregister(uintptr_t h) { T().objects.erase(h); }

uintptr_t StockBitmap() {
  InitStock();
  return T().stockBitmap;
}

uintptr_t StockObjectHandle(int index) {
  InitStock();
  if (index < 0 || index >= 20) return 0;
  return T().stock[index];
}

std::unique_ptr<Bitmap> MakeBitmap(int width, int height, int bpp, bool topDown, int rowAlign) {
  if (width <= 0 || height <= 0) return nullptr;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
  int64_t rowBits = int64_t(width) * bpp;
  int64_t alignBits = int64_t(rowAlign) * 8;
  int64_t stride = (rowBits + alignBits - 1) / alignBits * rowAlign;
  int64_t bytes = stride * height;
  if (stride > INT32_MAX || bytes > kMaxBitmapBytes) return nullptr;
  auto bm = std::make_unique<Bitmap>();
  bm->storage.reset(new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]);
  if (!bm->storage) return nullptr;
  std::memset(bm->storage.get(), 0, static_cast<size_t>(bytes));
  bm->bits = bm->storage.get();
  bm->width = width;
  bm->height = height;
  bm->bpp = bpp;
  bm->topDown = topDown;
  bm->stride = static_cast<int>(stride);
  return bm;
}

Surface::Surface(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}

void Surface::MarkDirty(const RECT& r) {
  RECT c{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, width),
         std::min<LONG>(r.bottom, height)};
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
  if (!job) return nullptr;
  uintptr_t h;
  Dc* dc = NewDc(DcKind::Printer, &h);
  dc->caps = caps;
  dc->job = std::move(job);
  return reinterpret_cast<HDC>(h);
}

PrintJob* PrinterJob(HDC hdc) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Dc* dc = FindDc(hdc);
  return dc && dc->kind == DcKind::Printer ? dc->job.get() : nullptr;
}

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
  T().provider = provider;
}

COLORREF SystemColour(int index) {
  // The classic palette, COLORREF form.
  static const COLORREF kColours[] = {
      0xC8D0D4, 0xA56E3A, 0x6A240A, 0x808080, 0xC8D0D4, 0xFFFFFF, 0x000000, 0x000000,
      0x000000, 0xFFFFFF, 0xC8D0D4, 0xC8D0D4, 0x808080, 0x6A240A, 0xFFFFFF, 0xC8D0D4,
      0x808080, 0x808080, 0x000000, 0x000000, 0xFFFFFF, 0x404040, 0xC8D0D4, 0x000000,
      0xE1FFFF, 0xB5B5B5, 0x800000, 0xF0CAA6, 0xC0C0C0, 0xC8D0D4, 0x000000};
  if (index < 0 || index >= static_cast<int>(sizeof(kColours) / sizeof(kColours[0]))) return 0;
  return kColours[index];
}

ObjectCounts LiveObjects() {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  ObjectCounts c{0, 0, 0};
  for (auto& [h, o] : T().objects) {
    if (o->stock) continue;
    if (o->tag == Tag::Dc) c.dcs++;
    if (o->tag == Tag::Bitmap) c.bitmaps++;
    if (o->tag == Tag::Brush) c.brushes++;
  }
  return c;
}

}  // namespace tsy::gdi

using namespace tsy::gdi;

HDC WINAPI GetDC(HWND hWnd) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  if (!hWnd) {
    HDC dc = CreateSurfaceDC(Screen(), POINT{0, 0}, {RECT{0, 0, kScreenWidth, kScreenHeight}}, nullptr);
    FindDc(dc)->screen = true;
    return dc;
  }
  auto get = T().provider.getDC;
  return get ? get(hWnd) : nullptr;
}

int WINAPI ReleaseDC(HWND hWnd, HDC hDC) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Dc* dc = FindDc(hDC);
  if (!dc) return 0;
  if (dc->screen) {
    if (hWnd) return 0;
    DeleteDC(hDC);
    return 1;
  }
  auto rel = T().provider.releaseDC;
  return rel ? rel(hWnd, hDC) : 0;
}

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
  SelectBitmapInto(dc, h, StockBitmap());
  return reinterpret_cast<HDC>(h);
}

BOOL WINAPI DeleteDC(HDC hdc) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (dc->kind == DcKind::Memory) SelectBitmapInto(dc, dc->handle, 0);
  Deselect(dc->state.brush);
  Deselect(dc->state.pen);
  Deselect(dc->state.font);
  for (auto& s : dc->saved) {
    Deselect(s.brush);
    Deselect(s.pen);
    Deselect(s.font);
  }
  Unregister(dc->handle);
  return TRUE;
}

int WINAPI GetDeviceCaps(HDC hdc, int index) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Dc* dc = FindDc(hdc);
  if (!dc) return 0;
  const DeviceCaps& c = dc->caps;
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return c.technology;
    case HORZSIZE: return c.horzSize;
    case VERTSIZE: return c.vertSize;
    case HORZRES: return c.horzRes;
    case VERTRES: return c.vertRes;
    case BITSPIXEL: return c.bitsPixel;
    case PLANES: return c.planes;
    case NUMCOLORS: return c.bitsPixel > 8 ? -1 : (1 << c.bitsPixel);
    case RASTERCAPS: return c.rasterCaps;
    case LOGPIXELSX: return c.logPixelsX;
    case LOGPIXELSY: return c.logPixelsY;
    case ASPECTX: case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case SIZEPALETTE: case NUMRESERVED: return 0;
    case COLORRES: return 24;
    case PHYSICALWIDTH: return c.physicalWidth;
    case PHYSICALHEIGHT: return c.physicalHeight;
    case PHYSICALOFFSETX: return c.physicalOffsetX;
    case PHYSICALOFFSETY: return c.physicalOffsetY;
    case VREFRESH: return c.technology == DT_RASDISPLAY ? c.vRefresh : 0;
    case DESKTOPHORZRES: return c.technology == DT_RASDISPLAY ? c.horzRes : 0;
    case DESKTOPVERTRES: return c.technology == DT_RASDISPLAY ? c.vertRes : 0;
    default: return 0;
  }
}

int WINAPI SaveDC(HDC hdc) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Dc* dc = FindDc(hdc);
  if (!dc) return 0;
  dc->saved.push_back(dc->state);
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
  int target = nSavedDC < 0 ? n + nSavedDC + 1 : nSavedDC;
  if (target < 1 || target > n) return FALSE;
  Deselect(dc->state.brush);
  Deselect(dc->state.pen);
  Deselect(dc->state.font);
  dc->state = dc->saved[target - 1];
  for (int i = n - 1; i >= target; --i) {
    Deselect(dc->saved[i].brush);
    Deselect(dc->saved[i].pen);
    Deselect(dc->saved[i].font);
  }
  dc->saved.resize(target - 1);
  return TRUE;
}

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Dc* dc = FindDc(hdc);
  Object* o = Find(h);
  if (!dc || !o) return nullptr;
  uintptr_t hv = reinterpret_cast<uintptr_t>(h);
  uintptr_t* slot = nullptr;
  switch (o->tag) {
    case Tag::Bitmap: {
      if (dc->kind != DcKind::Memory) return nullptr;
      Bitmap* bm = static_cast<Bitmap*>(o);
      if (bm->selectedInto && bm->selectedInto != hdc) return nullptr;
      uintptr_t old = dc->bitmap;
      if (old != hv) SelectBitmapInto(dc, dc->handle, hv);
      return reinterpret_cast<HGDIOBJ>(old);
    }
    case Tag::Brush: slot = &dc->state.brush; break;
    case Tag::Pen: slot = &dc->state.pen; break;
    case Tag::Font: slot = &dc->state.font; break;
    default: return nullptr;
  }
  uintptr_t old = *slot;
  if (old != hv) {
    Deselect(old);
    *slot = hv;
    Select(hv);
  }
  return reinterpret_cast<HGDIOBJ>(old);
}

BOOL WINAPI DeleteObject(HGDIOBJ ho) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Object* o = Find(ho);
  if (!o || o->tag == Tag::Dc) return FALSE;
  if (o->stock) return TRUE;
  if (o->selections > 0) return FALSE;
  Unregister(o->handle);
  return TRUE;
}

int WINAPI GetObjectA(HANDLE h, int c, LPVOID pv) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Object* o = Find(h);
  if (!o) return 0;
  if (o->tag == Tag::Bitmap) {
    Bitmap* bm = static_cast<Bitmap*>(o);
    if (!pv) return bm->dib ? sizeof(DIBSECTION) : sizeof(BITMAP);
    if (c < static_cast<int>(sizeof(BITMAP))) return 0;
    BITMAP b{};
    b.bmType = 0;
    b.bmWidth = bm->width;
    b.bmHeight = bm->height;
    b.bmWidthBytes = bm->dib ? bm->stride : ((bm->width * bm->bpp + 15) / 16) * 2;
    b.bmPlanes = 1;
    b.bmBitsPixel = static_cast<WORD>(bm->bpp);
    b.bmBits = bm->dib ? bm->bits : nullptr;
    if (bm->dib && c >= static_cast<int>(sizeof(DIBSECTION))) {
      DIBSECTION ds{};
      ds.dsBm = b;
      ds.dsBmih = bm->header;
      ds.dsBmih.biSizeImage = static_cast<DWORD>(bm->stride) * bm->height;
      ds.dshSection = nullptr;
      ds.dsOffset = 0;
      std::memcpy(pv, &ds, sizeof ds);
      return sizeof(DIBSECTION);
    }
    std::memcpy(pv, &b, sizeof b);
    return sizeof(BITMAP);
  }
  if (o->tag == Tag::Brush) {
    Brush* br = static_cast<Brush*>(o);
    if (!pv) return sizeof(LOGBRUSH);
    if (c < static_cast<int>(sizeof(LOGBRUSH))) return 0;
    LOGBRUSH lb{};
    lb.lbStyle = br->null ? BS_NULL : BS_SOLID;
    lb.lbColor = br->null ? 0 : ColorrefFromRgb(br->rgb);
    std::memcpy(pv, &lb, sizeof lb);
    return sizeof(LOGBRUSH);
  }
  return 0;
}

DWORD WINAPI GetObjectType(HGDIOBJ h) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Object* o = Find(h);
  if (!o) return 0;
  switch (o->tag) {
    case Tag::Dc: return static_cast<Dc*>(o)->kind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
    case Tag::Bitmap: return OBJ_BITMAP;
    case Tag::Brush: return OBJ_BRUSH;
    case Tag::Pen: return OBJ_PEN;
    case Tag::Font: return OBJ_FONT;
    case Tag::Palette: return OBJ_PAL;
  }
  return 0;
}

HGDIOBJ WINAPI GetStockObject(int i) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  return reinterpret_cast<HGDIOBJ>(StockObjectHandle(i));
}

HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Dc* dc = FindDc(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_BITMAP: return dc->kind == DcKind::Memory ? reinterpret_cast<HGDIOBJ>(dc->bitmap) : nullptr;
    case OBJ_BRUSH: return reinterpret_cast<HGDIOBJ>(dc->state.brush);
    case OBJ_PEN: return reinterpret_cast<HGDIOBJ>(dc->state.pen);
    case OBJ_FONT: return reinterpret_cast<HGDIOBJ>(dc->state.font);
    default: return nullptr;
  }
}

HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, VOID** ppvBits, HANDLE hSection,
                                DWORD offset) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  (void)offset;
  if (ppvBits) *ppvBits = nullptr;
  if (hdc && !FindDc(hdc)) return nullptr;
  if (!pbmi || usage != DIB_RGB_COLORS || hSection) return nullptr;
  const BITMAPINFOHEADER& h = pbmi->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biCompression != BI_RGB) return nullptr;
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return nullptr;
  int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  auto bm = MakeBitmap(h.biWidth, height, h.biBitCount, h.biHeight < 0, 4);
  if (!bm) return nullptr;
  bm->dib = true;
  bm->header = h;
  bm->header.biSize = sizeof(BITMAPINFOHEADER);
  if (h.biBitCount <= 8) {
    size_t n = size_t(1) << h.biBitCount;
    size_t given = h.biClrUsed ? std::min<size_t>(h.biClrUsed, n) : n;
    const RGBQUAD* q = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(pbmi) + h.biSize);
    bm->colours.assign(n, 0);
    for (size_t i = 0; i < given; ++i) bm->colours[i] = (uint32_t(q[i].rgbRed) << 16) | (q[i].rgbGreen << 8) | q[i].rgbBlue;
  }
  void* bits = bm->bits;
  uintptr_t handle = Register(std::move(bm));
  if (ppvBits) *ppvBits = bits;
  return reinterpret_cast<HBITMAP>(handle);
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Dc* dc = FindDc(hdc);
  if (!dc || cx < 0 || cy < 0) return nullptr;
  int bpp = 32;
  if (dc->kind == DcKind::Memory) {
    Bitmap* sel = FindBitmap(reinterpret_cast<void*>(dc->bitmap));
    bpp = sel ? sel->bpp : 1;
  }
  if (cx == 0 || cy == 0) {
    cx = cy = 1;
    bpp = 1;
  }
  auto bm = MakeBitmap(cx, cy, bpp, true, bpp == 1 ? 2 : 4);
  if (!bm) return nullptr;
  if (bpp == 1) bm->colours = {0x000000, 0xFFFFFF};
  return reinterpret_cast<HBITMAP>(Register(std::move(bm)));
}

HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const VOID* lpBits) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  if (nPlanes != 1) return nullptr;
  if (nWidth == 0 || nHeight == 0) {
    nWidth = nHeight = 1;
    nBitCount = 1;
  }
  auto bm = MakeBitmap(nWidth, nHeight, static_cast<int>(nBitCount), true, 2);
  if (!bm) return nullptr;
  if (nBitCount == 1) bm->colours = {0x000000, 0xFFFFFF};
  if (lpBits) std::memcpy(bm->bits, lpBits, static_cast<size_t>(bm->stride) * bm->height);
  return reinterpret_cast<HBITMAP>(Register(std::move(bm)));
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  return reinterpret_cast<HBRUSH>(Register(SolidBrush(RgbFromColorref(color))));
}

HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* plbrush) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  if (!plbrush) return nullptr;
  if (plbrush->lbStyle == BS_NULL) {
    auto b = std::make_unique<Brush>();
    b->null = true;
    return reinterpret_cast<HBRUSH>(Register(std::move(b)));
  }
  if (plbrush->lbStyle != BS_SOLID) return nullptr;
  return reinterpret_cast<HBRUSH>(Register(SolidBrush(RgbFromColorref(plbrush->lbColor))));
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
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return WithDc<int>(hdc, 0, [&](Dc& dc) { return std::exchange(dc.state.stretchMode, mode); });
}
int WINAPI GetStretchBltMode(HDC hdc) { return WithDc<int>(hdc, 0, [](Dc& dc) { return dc.state.stretchMode; }); }
int WINAPI SetBkMode(HDC hdc, int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return WithDc<int>(hdc, 0, [&](Dc& dc) { return std::exchange(dc.state.bkMode, mode); });
}
int WINAPI GetBkMode(HDC hdc) { return WithDc<int>(hdc, 0, [](Dc& dc) { return dc.state.bkMode; }); }

COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) {
  return WithDc<COLORREF>(hdc, CLR_INVALID, [&](Dc& dc) { return std::exchange(dc.state.bkColor, color & 0xFFFFFF); });
}
COLORREF WINAPI GetBkColor(HDC hdc) {
  return WithDc<COLORREF>(hdc, CLR_INVALID, [](Dc& dc) { return dc.state.bkColor; });
}
COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
  return WithDc<COLORREF>(hdc, CLR_INVALID, [&](Dc& dc) { return std::exchange(dc.state.textColor, color & 0xFFFFFF); });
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
  if (lppt) *lppt = dc->state.brushOrg;
  dc->state.brushOrg = POINT{x, y};
  return TRUE;
}

BOOL WINAPI GdiFlush(void) { return TRUE; }
