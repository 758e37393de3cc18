// The gdi part's own objects behind the handles. Private to platform/gdi.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "GdiInternal.h"

namespace tsy::gdi {

enum class Tag : uintptr_t { Dc = 1, Bitmap = 2, Brush = 3, Pen = 4, Font = 5, Palette = 6 };

struct Object {
  explicit Object(Tag t) : tag(t) {}
  virtual ~Object() = default;
  Tag tag;
  bool stock = false;
  int selections = 0;  // device contexts that have it selected
  uintptr_t handle = 0;
};

// Pixels as 0x00RRGGBB inside the gdi part; COLORREF (0x00BBGGRR) only at the interface.
inline uint32_t RgbFromColorref(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline COLORREF ColorrefFromRgb(uint32_t p) { return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF); }

struct Bitmap : Object {
  Bitmap() : Object(Tag::Bitmap) {}
  int width = 0;
  int height = 0;  // always positive
  int bpp = 0;     // 1, 4, 8, 16, 24, 32
  bool topDown = true;
  int stride = 0;             // bytes per stored row
  bool dib = false;           // a DIB section (pixels reachable by the program)
  BITMAPINFOHEADER header{};  // DIB sections: as created
  std::unique_ptr<uint8_t[]> storage;
  uint8_t* bits = nullptr;
  std::vector<uint32_t> colours;  // palette as 0x00RRGGBB, for bpp <= 8
  HDC selectedInto = nullptr;

  // Row y counted from the top.
  uint8_t* Row(int y) const { return bits + static_cast<size_t>(topDown ? y : height - 1 - y) * stride; }
};

struct Brush : Object {
  Brush() : Object(Tag::Brush) {}
  bool null = false;
  uint32_t rgb = 0;
  bool dcBrush = false;  // DC_BRUSH: the DC's brush colour
};

struct Plain : Object {  // pens, fonts, palettes: selectable, not drawn with
  explicit Plain(Tag t) : Object(t) {}
};

struct DcState {
  int stretchMode = BLACKONWHITE;
  int bkMode = OPAQUE;
  COLORREF textColor = 0x000000;
  COLORREF bkColor = 0xFFFFFF;
  COLORREF dcBrushColor = 0xFFFFFF;
  POINT brushOrg{0, 0};
  uintptr_t brush = 0;
  uintptr_t pen = 0;
  uintptr_t font = 0;
};

struct Dc : Object {
  Dc() : Object(Tag::Dc) {}
  DcKind kind = DcKind::Memory;
  // Memory DCs.
  uintptr_t bitmap = 0;
  // Surface DCs.
  Surface* surface = nullptr;
  POINT origin{0, 0};
  std::vector<RECT> clip;
  HWND window = nullptr;
  bool screen = false;  // made by GetDC(NULL)
  // Printer DCs.
  std::unique_ptr<PrintJob> job;
  DeviceCaps caps;
  DcState state;
  std::vector<DcState> saved;
};

// The one lock every gdi entry point holds.
std::recursive_mutex& Lock();

// Handle table. Handles are never reused during a run, so a stale one is always recognised.
uintptr_t Register(std::unique_ptr<Object> object);
Object* Find(const void* handle);
Object* Find(uintptr_t handle);
Dc* FindDc(const void* handle);
Bitmap* FindBitmap(const void* handle);
Brush* FindBrush(const void* handle);
void Unregister(uintptr_t handle);

// The default 1 x 1 monochrome bitmap of a new memory DC.
uintptr_t StockBitmap();
uintptr_t StockObjectHandle(int index);
// Selection counts: an object selected into a device context is not deleted. A bitmap selected into a
// memory context replaces the one before it.
void Select(uintptr_t h);
void Deselect(uintptr_t h);
void SelectBitmapInto(Dc* dc, uintptr_t dch, uintptr_t bmh);

// Makes a bitmap of the given layout (bits zeroed); null when the size cannot be right or memory runs out.
std::unique_ptr<Bitmap> MakeBitmap(int width, int height, int bpp, bool topDown, int rowAlign);

// Reads n pixels of row y from x (all inside) as 0x00RRGGBB.
void ReadRow(const Bitmap& bm, int x, int y, int n, uint32_t* out);
// Writes n pixels of row y from x (all inside).
void WriteRow(Bitmap& bm, int x, int y, int n, const uint32_t* in, uint32_t monoBackground);

// A packed DIB described by a BITMAPINFO, checked for sizes; used by StretchDIBits and friends.
struct PackedDib {
  int width = 0;
  int height = 0;
  int bpp = 0;
  bool topDown = false;
  int stride = 0;
  const uint8_t* bits = nullptr;
  std::vector<uint32_t> colours;
  Bitmap AsBitmap() const;  // a view, owning nothing
};
bool ReadPackedDib(const BITMAPINFO* bmi, const void* bits, UINT usage, PackedDib* out);

}  // namespace tsy::gdi
