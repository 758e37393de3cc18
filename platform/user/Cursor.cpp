// Cursors, icons and bitmap resources: LoadImageA, LoadIconA and the cursor state.
#include <cstdio>
#include <cstring>
#include <set>

#include "gdi/GdiInternal.h"
#include "resources/Resources.h"
#include "UserState.h"
#include "kernel/Trace.h"

namespace {

// Decodes cursor, icon and bitmap files, whether from disk or from resources, and tracks which
// cursor is shown. CreateCursorFromFile picks an image from the directory, DecodeDib turns it into
// ARGB pixels, and the finished object enters the set in Cursors(), where its address serves as
// the handle. Bitmaps go through BitmapFromFile into a DIB section instead. SetCursor and
// ShowCursor change the shared state and pass the result to the backend through
// UpdateBackendCursor.
struct CursorObject {
  tsy::user::CursorImage image;
  bool icon = false;
};

// The live objects. A handle is looked up here before it is followed, so an unknown or destroyed
// one is refused without touching its memory.
std::set<CursorObject*>& Cursors() {
  static std::set<CursorObject*> cursors;
  return cursors;
}

// Reads little-endian bytes one at a time, so p needs no alignment. The top byte is made unsigned
// first, as shifting a set high bit into a signed int would overflow.
uint32_t Read32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// One image of a .cur or .ico file: a BITMAPINFOHEADER with doubled height, colours, XOR and AND masks.
bool DecodeDib(const uint8_t* data, size_t size, tsy::user::CursorImage* out) {
  if (size < 40) return false;
  uint32_t headerSize = Read32(data);
  if (headerSize < 40 || headerSize > size) return false;
  int32_t width = static_cast<int32_t>(Read32(data + 4));
  // The stored height counts the colour rows and the mask rows together: 64 means an image 32
  // high.
  int32_t height = static_cast<int32_t>(Read32(data + 8)) / 2;
  int bpp = Read16(data + 14);
  uint32_t compression = Read32(data + 16);
  uint32_t used = Read32(data + 32);
  if (width <= 0 || height <= 0 || width > 256 || height > 256 || compression != 0) return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
  // A count of 0 in the header means the full palette, so 8 bits per pixel gives 256 entries.
  // Images above 8 bits have none.
  size_t colours = bpp <= 8 ? (used ? used : (1u << bpp)) : 0;
  if (colours > 256) return false;
  const uint8_t* palette = data + headerSize;
  // Rows are padded to 4 bytes. At 24 bits a width of 19 needs 57 bytes and takes 60, and its mask
  // row takes 4.
  size_t xorStride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
  size_t andStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
  // Everything the loops read is checked here at once. A 32 x 32 image with 16 colours needs 40 +
  // 64 + 512 + 128 = 744 bytes.
  size_t need = headerSize + colours * 4 + xorStride * height + andStride * height;
  if (need > size) return false;
  const uint8_t* xorBits = palette + colours * 4;
  const uint8_t* andBits = xorBits + xorStride * height;
  out->width = width;
  out->height = height;
  out->pixels.assign(static_cast<size_t>(width * height), 0);
  bool anyAlpha = false;
  for (int y = 0; y < height; ++y) {
    // Rows are stored bottom up, so output row 0 comes from the last stored row.
    const uint8_t* row = xorBits + xorStride * static_cast<size_t>(height - 1 - y);
    const uint8_t* mask = andBits + andStride * static_cast<size_t>(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      uint32_t argb;
      if (bpp == 32) {
        argb = Read32(row + x * 4);
        if (argb >> 24) anyAlpha = true;
      } else if (bpp == 24) {
        argb = row[x * 3] | (row[x * 3 + 1] << 8) | (row[x * 3 + 2] << 16);
      } else {
        // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 takes the upper half of
        // the byte and x = 1 the lower.
        int index = bpp == 8   ? row[x]
                    : bpp == 4 ? (row[x / 2] >> ((1 - x % 2) * 4)) & 15
                               : (row[x / 8] >> (7 - x % 8)) & 1;
        // A short palette may not cover every index, and reading past it would take mask or pixel
        // data for colours.
        if (static_cast<size_t>(index) >= colours) index = 0;
        const uint8_t* c = palette + index * 4;
        argb = c[0] | (c[1] << 8) | (c[2] << 16);
      }
      // One bit per pixel, with a set bit meaning transparent. For x = 10 it is bit 5 of byte 1.
      bool transparent = (mask[x / 8] >> (7 - x % 8)) & 1;
      if (bpp != 32 || !anyAlpha) argb = (argb & 0xFFFFFF) | (transparent ? 0 : 0xFF000000u);
      out->pixels[static_cast<size_t>(y * width + x)] = argb;
    }
  }
  if (bpp == 32 && !anyAlpha) {
    for (int y = 0; y < height; ++y) {
      const uint8_t* mask = andBits + andStride * static_cast<size_t>(height - 1 - y);
      for (int x = 0; x < width; ++x) {
        bool transparent = (mask[x / 8] >> (7 - x % 8)) & 1;
        uint32_t& p = out->pixels[static_cast<size_t>(y * width + x)];
        p = (p & 0xFFFFFF) | (transparent ? 0 : 0xFF000000u);
      }
    }
  }
  return true;
}

// Expects a whole .bmp file: a 14-byte file header, the info header, the palette, and the pixels
// at the offset the file names. Returns null for a compressed or truncated one.
HBITMAP BitmapFromFile(const uint8_t* data, size_t size) {
  if (size < 14 + 40 || data[0] != 'B' || data[1] != 'M') return nullptr;
  uint32_t offBits = Read32(data + 10);
  uint32_t headerSize = Read32(data + 14);
  if (headerSize < 40 || 14 + headerSize > size) return nullptr;
  int32_t width = static_cast<int32_t>(Read32(data + 18));
  int32_t height = static_cast<int32_t>(Read32(data + 22));
  int bpp = Read16(data + 28);
  uint32_t compression = Read32(data + 30);
  uint32_t used = Read32(data + 46);
  // A negative height means rows stored top down and is allowed. The limits also keep the later
  // negation and the size products small.
  if (width <= 0 || height == 0 || width > 16384 || height > 16384 || height < -16384) return nullptr;
  if (compression != BI_RGB || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)) return nullptr;
  size_t colours = bpp <= 8 ? (used ? used : (1u << bpp)) : 0;
  if (colours > 256) return nullptr;
  size_t rows = static_cast<size_t>(height < 0 ? -height : height);
  size_t stride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
  // The pixel size is compared with what is left after offBits, because adding the two could wrap
  // round for a large offset.
  if (offBits > size || stride * rows > size - offBits || 14 + headerSize + colours * 4 > size) return nullptr;
  // Room for 256 colours whatever the file holds, with the missing entries left black.
  std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
  BITMAPINFOHEADER h{};
  // The header is rebuilt at its basic size, since the file's may be longer. The palette is
  // therefore copied from behind the file's own header size.
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bpp);
  h.biCompression = BI_RGB;
  h.biClrUsed = static_cast<DWORD>(colours);
  std::memcpy(info.data(), &h, sizeof h);
  std::memcpy(info.data() + sizeof h, data + 14 + headerSize, colours * 4);
  void* bits = nullptr;
  HBITMAP bmp =
      CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bmp || !bits) return nullptr;
  // The section has the same width, depth and sign of height as the file, so its rows have the
  // same padding and order and one copy is enough.
  std::memcpy(bits, data + offBits, stride * rows);
  return bmp;
}

// The resource data must be a complete .cur or .ico file with its directory, as it goes to the
// same decoder as a file from disk.
HCURSOR LoadCursorResource(HINSTANCE, LPCSTR name, bool icon) {
  const tsy::res::Entry* e = tsy::res::Find(name, icon ? RT_ICON : RT_CURSOR);
  if (!e) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  HCURSOR c = tsy::user::CreateCursorFromFile(e->data, e->size, icon);
  if (!c) {
    tsy::Trace("user", "the %s resource is not a readable .%s file", icon ? "icon" : "cursor", icon ? "ico" : "cur");
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  }
  return c;
}

void UpdateBackendCursor() {
  auto& s = tsy::user::detail::S();
  if (!s.backend) return;
  const tsy::user::CursorImage* image = tsy::user::CursorPicture(s.cursor);
  // The pointer shows only with a count of 0 or more and a known picture, so a null cursor hides
  // it too.
  s.backend->SetCursorImage(image, s.cursorCount >= 0 && image);
}

}  // namespace

namespace tsy::user {

HCURSOR CreateCursorFromFile(const uint8_t* data, size_t size, bool icon) {
  // The directory starts with three 16-bit values: a zero, the type (1 for icons, 2 for cursors)
  // and the number of 16-byte entries that follow.
  if (!data || size < 6 || Read16(data) != 0) return nullptr;
  uint16_t type = Read16(data + 2), count = Read16(data + 4);
  if ((type != 1 && type != 2) || count == 0 || 6 + static_cast<size_t>(count) * 16 > size) return nullptr;
  // The largest image of the directory.
  int best = -1, bestArea = -1;
  for (int i = 0; i < count; ++i) {
    const uint8_t* d = data + 6 + i * 16;
    // A size byte of 0 stands for 256. Of equally large images the first is kept.
    int w = d[0] ? d[0] : 256, h = d[1] ? d[1] : 256;
    if (w * h > bestArea) {
      bestArea = w * h;
      best = i;
    }
  }
  const uint8_t* d = data + 6 + best * 16;
  uint32_t bytes = Read32(d + 8), offset = Read32(d + 12);
  // The subtraction cannot go below zero after the first test, and it avoids the overflow that
  // offset + bytes could have.
  if (offset > size || bytes > size - offset) return nullptr;
  auto* object = new CursorObject();
  object->icon = icon || type == 1;
  if (!DecodeDib(data + offset, bytes, &object->image)) {
    delete object;
    return nullptr;
  }
  if (type == 2) {
    // In a cursor's directory entry these two fields hold the hot spot. An icon has none, so its
    // centre is used: 16, 16 for a 32 x 32 image.
    object->image.hotX = Read16(d + 4);
    object->image.hotY = Read16(d + 6);
  } else {
    object->image.hotX = object->image.width / 2;
    object->image.hotY = object->image.height / 2;
  }
  // Entered only after decoding has succeeded, so a handle never names a half-built object.
  Cursors().insert(object);
  return reinterpret_cast<HCURSOR>(object);
}

// The picture belongs to the cursor object and is valid until DestroyCursor deletes it.
const CursorImage* CursorPicture(HCURSOR cursor) {
  auto* object = reinterpret_cast<CursorObject*>(cursor);
  if (!cursor || !Cursors().count(object)) return nullptr;
  return &object->image;
}

}  // namespace tsy::user

using namespace tsy::user::detail;

// The requested width and height are ignored, and images come back in their stored size.
HANDLE WINAPI LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int, int, UINT flags) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (flags & LR_LOADFROMFILE) {
    FILE* f = std::fopen(name, "rb");
    if (!f) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return nullptr;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t n;
    // Reads in 64 KiB pieces and starts no new one once 64 MiB are held, so a huge file is cut off
    // there.
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && bytes.size() < (64u << 20))
      bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    if (type == IMAGE_BITMAP) return BitmapFromFile(bytes.data(), bytes.size());
    return tsy::user::CreateCursorFromFile(bytes.data(), bytes.size(), type == IMAGE_ICON);
  }
  switch (type) {
    case IMAGE_BITMAP: {
      const tsy::res::Entry* e = tsy::res::Find(name, RT_BITMAP);
      if (!e) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
      }
      HBITMAP bmp = BitmapFromFile(e->data, e->size);
      if (!bmp) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return bmp;
    }
    case IMAGE_CURSOR:
      return LoadCursorResource(instance, name, false);
    case IMAGE_ICON:
      return LoadCursorResource(instance, name, true);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
  if (!name) return nullptr;
  return LoadCursorResource(instance, name, true);
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
  if (!name) return nullptr;
  // With no instance, a numeric name means a predefined system cursor, and each of them gets the
  // same arrow.
  if (!instance && IS_INTRESOURCE(name)) {
    // The system arrow: a plain white arrow with a black edge.
    static HCURSOR arrow = [] {
      auto* object = new CursorObject();
      tsy::user::CursorImage& im = object->image;
      im.width = 12;
      im.height = 19;
      im.pixels.assign(12 * 19, 0);
      for (int y = 0; y < 19; ++y)
        for (int x = 0; x <= y && x < 12; ++x) {
          bool edge = x == 0 || x == y || y == 18 || (y >= 12 && x >= 19 - y);
          if (y >= 12 && x > 19 - y) continue;
          im.pixels[static_cast<size_t>(y * 12 + x)] = edge ? 0xFF000000u : 0xFFFFFFFFu;
        }
      Cursors().insert(object);
      return reinterpret_cast<HCURSOR>(object);
    }();
    return arrow;
  }
  return LoadCursorResource(instance, name, false);
}

HBITMAP WINAPI LoadBitmapA(HINSTANCE instance, LPCSTR name) {
  return static_cast<HBITMAP>(LoadImageA(instance, name, IMAGE_BITMAP, 0, 0, 0));
}

BOOL WINAPI DestroyCursor(HCURSOR cursor) {
  auto* object = reinterpret_cast<CursorObject*>(cursor);
  if (!cursor || !Cursors().count(object)) {
    SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    return FALSE;
  }
  State& s = S();
  if (s.cursor == cursor) return FALSE;  // the current cursor stays
  Cursors().erase(object);
  delete object;
  return TRUE;
}

// Icons and cursors live in the same set, so one function frees both.
BOOL WINAPI DestroyIcon(HICON icon) { return DestroyCursor(icon); }

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  State& s = S();
  HCURSOR old = s.cursor;
  // A handle that is not in the set leaves the current cursor as it is. Null is accepted and hides
  // the pointer.
  if (cursor && !tsy::user::CursorPicture(cursor)) return old;
  s.cursor = cursor;
  if (old != cursor) UpdateBackendCursor();
  return old;
}

HCURSOR WINAPI GetCursor(void) { return S().cursor; }

int WINAPI ShowCursor(BOOL show) {
  State& s = S();
  bool before = s.cursorCount >= 0;
  s.cursorCount += show ? 1 : -1;
  // The backend hears only of a crossing: going from 0 to -1 hides the pointer, going on to -2
  // changes nothing to see.
  if (before != (s.cursorCount >= 0)) UpdateBackendCursor();
  return s.cursorCount;
}
