// GDI objects: the handle table, stock objects, bitmaps and brushes, selecting and deleting them.
#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>
#include <utility>

#include "GdiObjects.h"

namespace tsy::gdi {

namespace {

// Keeps every gdi object in one table that owns it and maps a number, the handle, to it. The
// create functions build an object, register it and hand out the number; every later call looks
// the number up again and checks the object's tag before casting. Selecting links a device context
// to an object by handle and raises the object's selection count, which deletion consults. Stock
// objects are made on first request and stay registered. The exported functions take the shared
// lock first, while the helpers expect their caller to hold it.
constexpr int64_t kMaxBitmapBytes = int64_t(512) << 20;

// The map owns the objects; the stock slots and the device contexts hold only handles.
struct Table {
  std::unordered_map<uintptr_t, std::unique_ptr<Object>> objects;
  // Nonzero start, so no handle is 0 and 0 can mean "none" in every slot.
  uintptr_t next = 0x100;
  // Indexed directly by the stock object numbers. Number 9 names no object, so its slot stays 0.
  uintptr_t stock[20] = {};
  uintptr_t stockBitmap = 0;
};

Table& T() {
  static Table table;
  return table;
}

// The flag has to be set on stock objects because deletion and the live count both test it.
uintptr_t MakeStock(std::unique_ptr<Object> o) {
  o->stock = true;
  return Register(std::move(o));
}

// Takes 0x00RRGGBB, so callers holding a COLORREF convert it first.
std::unique_ptr<Brush> SolidBrush(uint32_t rgb) {
  auto b = std::make_unique<Brush>();
  b->rgb = rgb;
  return b;
}

void InitStock() {
  Table& t = T();
  // The stock bitmap is registered last, so its handle doubles as the sign that the whole set
  // exists.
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
  // One pixel of one bit, rows aligned to 2 bytes: (1 + 15) / 16 * 2 gives a stride of 2.
  auto bm = MakeBitmap(1, 1, 1, true, 2);
  bm->colours = {0x000000, 0xFFFFFF};
  t.stockBitmap = MakeStock(std::move(bm));
}

}  // namespace

// An unknown handle, 0 included, is ignored, so callers needn't test for an empty slot.
void Select(uintptr_t h) {
  if (Object* o = Find(h)) o->selections++;
}
void Deselect(uintptr_t h) {
  // Clamped at 0: a negative count would let a later selection go unnoticed by DeleteObject.
  if (Object* o = Find(h)) o->selections = std::max(0, o->selections - 1);
}

// Releases the old bitmap while dc->bitmap still names it, then links the new one. A handle that
// isn't a bitmap is still stored but gets no count, so passing 0 leaves the context without a
// bitmap.
void SelectBitmapInto(Dc* dc, uintptr_t dch, uintptr_t bmh) {
  if (Bitmap* old = FindBitmap(reinterpret_cast<void*>(dc->bitmap))) {
    old->selectedInto = nullptr;
    Deselect(dc->bitmap);
  }
  dc->bitmap = bmh;
  if (Bitmap* bm = FindBitmap(reinterpret_cast<void*>(bmh))) {
    // Stock bitmaps record no owner because several memory contexts can hold the same one at once;
    // SelectObject would otherwise refuse the second.
    if (!bm->stock) bm->selectedInto = reinterpret_cast<HDC>(dch);
    Select(bmh);
  }
}

std::recursive_mutex& Lock() {
  // Recursive, so a thread that already holds it may enter another entry point without blocking
  // itself.
  static std::recursive_mutex m;
  return m;
}

uintptr_t Register(std::unique_ptr<Object> object) {
  Table& t = T();
  // The tag fills the low four bits and the counter the rest: with the counter at 0x100, a bitmap
  // (tag 2) gets 0x1002 and a brush registered next gets 0x1013. The counter only rises, which
  // keeps handles unique.
  uintptr_t h = (t.next++ << 4) | static_cast<uintptr_t>(object->tag);
  // Must come before the move, which empties the pointer. The stored handle always equals the map
  // key.
  object->handle = h;
  t.objects.emplace(h, std::move(object));
  return h;
}

// The pointer stays valid while other objects are added, since the map holds pointers and not the
// objects themselves. It dangles once the handle is unregistered.
Object* Find(uintptr_t h) {
  auto& m = T().objects;
  auto it = m.find(h);
  return it == m.end() ? nullptr : it->second.get();
}
Object* Find(const void* h) { return Find(reinterpret_cast<uintptr_t>(h)); }

// Null for an unknown handle and for one of another type. The tag is set by each type's
// constructor, which is what makes the cast valid.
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

// Destroys the object, and with a bitmap its pixels. Selections are not looked at here, so the
// caller has to have checked them; an unknown handle does nothing.
void Unregister(uintptr_t h) { T().objects.erase(h); }

uintptr_t StockBitmap() {
  InitStock();
  return T().stockBitmap;
}

uintptr_t StockObjectHandle(int index) {
  InitStock();
  // The bound must match the length of the stock array.
  if (index < 0 || index >= 20) return 0;
  return T().stock[index];
}

// Rows are padded to rowAlign bytes. For 3 pixels at 24 bpp aligned to 4: 72 bits, (72 + 31) / 32
// = 3 units, 12 bytes per row. The colour table is left empty for the caller to fill.
std::unique_ptr<Bitmap> MakeBitmap(int width, int height, int bpp, bool topDown, int rowAlign) {
  if (width <= 0 || height <= 0) return nullptr;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
  // Worked out in 64 bits: 100,000,000 pixels at 32 bpp already come to 3,200,000,000 bits, more
  // than an int holds.
  int64_t rowBits = int64_t(width) * bpp;
  int64_t alignBits = int64_t(rowAlign) * 8;
  int64_t stride = (rowBits + alignBits - 1) / alignBits * rowAlign;
  int64_t bytes = stride * height;
  if (stride > INT32_MAX || bytes > kMaxBitmapBytes) return nullptr;
  auto bm = std::make_unique<Bitmap>();
  // The nothrow form turns a failed allocation into a null result instead of an exception leaving
  // a C-style entry point.
  bm->storage.reset(new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]);
  if (!bm->storage) return nullptr;
  std::memset(bm->storage.get(), 0, static_cast<size_t>(bytes));
  // Points into the heap block, so it survives moving the Bitmap's owning pointer into the table.
  bm->bits = bm->storage.get();
  bm->width = width;
  bm->height = height;
  bm->bpp = bpp;
  bm->topDown = topDown;
  bm->stride = static_cast<int>(stride);
  return bm;
}

COLORREF SystemColour(int index) {
  // The classic palette, COLORREF form.
  static const COLORREF kColours[] = {0xC8D0D4, 0xA56E3A, 0x6A240A, 0x808080, 0xC8D0D4, 0xFFFFFF, 0x000000, 0x000000,
                                      0x000000, 0xFFFFFF, 0xC8D0D4, 0xC8D0D4, 0x808080, 0x6A240A, 0xFFFFFF, 0xC8D0D4,
                                      0x808080, 0x808080, 0x000000, 0x000000, 0xFFFFFF, 0x404040, 0xC8D0D4, 0x000000,
                                      0xE1FFFF, 0xB5B5B5, 0x800000, 0xF0CAA6, 0xC0C0C0, 0xC8D0D4, 0x000000};
  // Outside the table the result is 0, which can't be told from a black entry.
  if (index < 0 || index >= static_cast<int>(sizeof(kColours) / sizeof(kColours[0]))) return 0;
  return kColours[index];
}

// Counts what the program itself created and hasn't deleted, selected or not. Pens, fonts and
// palettes are left out.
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

// Returns the handle that was selected before, so the caller can put it back. Null means failure,
// and the context is then unchanged.
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Dc* dc = FindDc(hdc);
  Object* o = Find(h);
  if (!dc || !o) return nullptr;
  uintptr_t hv = reinterpret_cast<uintptr_t>(h);
  uintptr_t* slot = nullptr;
  switch (o->tag) {
    case Tag::Bitmap: {
      // Surface and printer contexts have no bitmap to replace.
      if (dc->kind != DcKind::Memory) return nullptr;
      Bitmap* bm = static_cast<Bitmap*>(o);
      // A bitmap belongs to one memory context at a time. Selecting it again into its own context
      // passes and returns its own handle.
      if (bm->selectedInto && bm->selectedInto != hdc) return nullptr;
      uintptr_t old = dc->bitmap;
      if (old != hv) SelectBitmapInto(dc, dc->handle, hv);
      return reinterpret_cast<HGDIOBJ>(old);
    }
    case Tag::Brush:
      slot = &dc->state.brush;
      break;
    case Tag::Pen:
      slot = &dc->state.pen;
      break;
    case Tag::Font:
      slot = &dc->state.font;
      break;
    // Device contexts and palettes can't be selected this way.
    default:
      return nullptr;
  }
  uintptr_t old = *slot;
  // Reselecting the current object must leave its count alone; otherwise each call moves the old
  // count down and the new one up for nothing.
  if (old != hv) {
    Deselect(old);
    *slot = hv;
    Select(hv);
  }
  return reinterpret_cast<HGDIOBJ>(old);
}

// Stock objects report success but stay, so programs may "delete" them freely. A selected object
// is refused and must first be replaced in its context; device contexts have their own function.
BOOL WINAPI DeleteObject(HGDIOBJ ho) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Object* o = Find(ho);
  if (!o || o->tag == Tag::Dc) return FALSE;
  if (o->stock) return TRUE;
  if (o->selections > 0) return FALSE;
  Unregister(o->handle);
  return TRUE;
}

// With a null buffer it returns the size needed; otherwise it returns the bytes written, or 0 if
// the buffer is too small. Pens, fonts, palettes and contexts give 0.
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
    // Other bitmaps report rows padded to 2 bytes whatever the stored stride: 3 pixels at 24 bpp
    // report (72 + 15) / 16 * 2 = 10, though a compatible bitmap stores 12.
    b.bmWidthBytes = bm->dib ? bm->stride : ((bm->width * bm->bpp + 15) / 16) * 2;
    b.bmPlanes = 1;
    b.bmBitsPixel = static_cast<WORD>(bm->bpp);
    b.bmBits = bm->dib ? bm->bits : nullptr;
    // A DIB section asked for with a buffer of only BITMAP size falls through and gets just that
    // part.
    if (bm->dib && c >= static_cast<int>(sizeof(DIBSECTION))) {
      DIBSECTION ds{};
      ds.dsBm = b;
      ds.dsBmih = bm->header;
      ds.dsBmih.biSizeImage = static_cast<DWORD>(bm->stride) * bm->height;
      ds.dshSection = nullptr;
      ds.dsOffset = 0;
      // Copied as bytes, so the caller's buffer needs no particular alignment.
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
    case Tag::Dc:
      // Surface and printer contexts both count as OBJ_DC.
      return static_cast<Dc*>(o)->kind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
    case Tag::Bitmap:
      return OBJ_BITMAP;
    case Tag::Brush:
      return OBJ_BRUSH;
    case Tag::Pen:
      return OBJ_PEN;
    case Tag::Font:
      return OBJ_FONT;
    case Tag::Palette:
      return OBJ_PAL;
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
    case OBJ_BITMAP:
      // Only memory contexts draw into a bitmap object; the others have none to report.
      return dc->kind == DcKind::Memory ? reinterpret_cast<HGDIOBJ>(dc->bitmap) : nullptr;
    case OBJ_BRUSH:
      return reinterpret_cast<HGDIOBJ>(dc->state.brush);
    case OBJ_PEN:
      return reinterpret_cast<HGDIOBJ>(dc->state.pen);
    case OBJ_FONT:
      return reinterpret_cast<HGDIOBJ>(dc->state.font);
    default:
      return nullptr;
  }
}

HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, VOID** ppvBits, HANDLE hSection,
                                DWORD offset) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  (void)offset;
  // Cleared before the checks, so the caller sees null after any failure.
  if (ppvBits) *ppvBits = nullptr;
  if (hdc && !FindDc(hdc)) return nullptr;
  if (!pbmi || usage != DIB_RGB_COLORS || hSection) return nullptr;
  const BITMAPINFOHEADER& h = pbmi->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biCompression != BI_RGB) return nullptr;
  // INT32_MIN is refused because negating it overflows.
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return nullptr;
  int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  // A negative height means the first stored row is the top one: -20 gives 20 rows, top-down. DIB
  // rows are padded to 4 bytes.
  auto bm = MakeBitmap(h.biWidth, height, h.biBitCount, h.biHeight < 0, 4);
  if (!bm) return nullptr;
  bm->dib = true;
  bm->header = h;
  // Only the base header was copied, so a larger size from the caller's header would be wrong
  // here.
  bm->header.biSize = sizeof(BITMAPINFOHEADER);
  if (h.biBitCount <= 8) {
    size_t n = size_t(1) << h.biBitCount;
    // Zero means a full table. At 8 bpp with 16 colours given, 16 are read and the remaining 240
    // stay black, so every pixel value has an entry.
    size_t given = h.biClrUsed ? std::min<size_t>(h.biClrUsed, n) : n;
    // The colours follow the header at its stated size, which can be larger than BITMAPINFOHEADER;
    // bmiColors would then point inside the header.
    const RGBQUAD* q = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(pbmi) + h.biSize);
    bm->colours.assign(n, 0);
    for (size_t i = 0; i < given; ++i)
      bm->colours[i] = (uint32_t(q[i].rgbRed) << 16) | (q[i].rgbGreen << 8) | q[i].rgbBlue;
  }
  // Fetched before the move empties bm. The address is good until the bitmap is deleted.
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
    // A memory context holding the default 1 x 1 bitmap therefore yields monochrome bitmaps.
    // Programs wanting colour pass a surface context, which gives 32 bpp.
    Bitmap* sel = FindBitmap(reinterpret_cast<void*>(dc->bitmap));
    bpp = sel ? sel->bpp : 1;
  }
  // A zero dimension yields a 1 x 1 monochrome bitmap, not an error.
  if (cx == 0 || cy == 0) {
    cx = cy = 1;
    bpp = 1;
  }
  auto bm = MakeBitmap(cx, cy, bpp, true, bpp == 1 ? 2 : 4);
  if (!bm) return nullptr;
  if (bpp == 1) bm->colours = {0x000000, 0xFFFFFF};
  return reinterpret_cast<HBITMAP>(Register(std::move(bm)));
}

// Source rows are read top first and padded to 2 bytes, so the caller must supply stride * height
// bytes: 10 x 4 at 1 bpp needs 2 * 4 = 8. Negative sizes are refused by MakeBitmap.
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
  // The conversion swaps red and blue: COLORREF 0x0000FF, pure red, is stored as 0xFF0000.
  return reinterpret_cast<HBRUSH>(Register(SolidBrush(RgbFromColorref(color))));
}

// Only solid and null styles are supported; any other gives null. The hatch member is not read.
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

namespace {}  // namespace
