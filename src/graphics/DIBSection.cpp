/*
 * Reads an uncompressed bitmap file into a DIB section, whose pixels GDI can draw from directly,
 * and copies parts of it to a device context. ReadSection frees the old picture first, then reads
 * the description, checks it through ComputeMetrics, creates the section and reads the pixels into
 * it. Failures on the way leave the object empty, and Draw then refuses.
 */
#include "graphics/DIBSection.h"

#include <cstring>
#include <new>

#include "app/Assert.h"
#include "persistence/File.h"

namespace {
DWORD ReadLE32(const BYTE* p) { return p[0] | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24); }
}  // namespace

CDIBSection::CDIBSection() : m_hSection(nullptr), m_pBits(nullptr), m_pInfo(nullptr), m_nImageSize(0) {}

CDIBSection::~CDIBSection() { CDIBSection::Free(); }

void CDIBSection::Free() {
  if (m_hSection) DeleteObject(m_hSection);
  m_hSection = nullptr;
  // The pixels belong to the section and went with it. The description was allocated as a byte
  // array, so it is deleted as one.
  m_pBits = nullptr;
  delete[] reinterpret_cast<BYTE*>(m_pInfo);
  m_pInfo = nullptr;
  m_nImageSize = 0;
}

bool CDIBSection::ComputeMetrics() {
  const BITMAPINFOHEADER& h = m_pInfo->bmiHeader;
  if (h.biSize != 40) {
    WriteLog("CDIBSection::ComputeMetrics: Not a valid Windows bitmap -- probably an OS/2 bitmap\n");
    return false;
  }
  int bpp = h.biBitCount;
  if (h.biWidth <= 0 || h.biHeight <= 0 || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32))
    return false;
  const int64_t limit = int64_t(512) << 20;
  // Rows are padded to 32 bits: 33 pixels of 1 bit take (33 + 31) / 32 = 2 units, or 8 bytes. The
  // checks above make row positive, so the division below cannot be by zero.
  const int64_t row = (int64_t(h.biWidth) * bpp + 31) / 32 * 4;
  if (row > limit || h.biHeight > limit / row) return false;
  m_nImageSize = static_cast<DWORD>(row * h.biHeight);
  return true;
}

bool CDIBSection::ReadSection(CFile& file, HWND window) {
  Free();
  BYTE header[14];
  DWORD got = 0;
  file.Read(header, sizeof header, &got);
  if (got < sizeof header) {
    WriteLog("CDIBSection::ReadSection: Bad file read.");
    return false;
  }
  if (header[0] != 'T' || header[1] != '5') {
    WriteLog("CDIBSection::ReadSection: Not the correct file type.");
    return false;
  }
  // The description (header and colour table) lies between the file header and the pixels.
  DWORD offset = ReadLE32(header + 10);
  DWORD fileSize = file.GetSize();
  // At least 54 bytes before the pixels means that the block read below holds a complete
  // BITMAPINFOHEADER.
  if (offset < 14 + sizeof(BITMAPINFOHEADER) || offset > fileSize) {
    WriteLog("CDIBSection::ReadSection: BITMAPINFOHEADER size problem.");
    return false;
  }
  DWORD infoSize = offset - 14;
  BYTE* block = new (std::nothrow) BYTE[infoSize];
  if (!block) {
    WriteLog("CDIBSection::ReadSection: BITMAPINFOHEADER size problem.");
    return false;
  }
  m_pInfo = reinterpret_cast<BITMAPINFO*>(block);
  got = 0;
  file.Read(block, infoSize, &got);
  if (got < infoSize) {
    WriteLog("CDIBSection::ReadSection: Bad file read.");
    Free();
    return false;
  }
  BITMAPINFOHEADER& h = m_pInfo->bmiHeader;
  h.biXPelsPerMeter = 0;
  h.biYPelsPerMeter = 0;
  // Zero stands for the full colour table of the bit depth, which is why the table size is checked
  // below.
  h.biClrUsed = 0;
  h.biClrImportant = 0;
  if (h.biCompression != 0) {
    WriteLog("CDIBSection::ReadSection: Not an uncompressed format.");
    Free();
    return false;
  }
  // The pixels and, for palettes, the full colour table must be in the file.
  bool metrics = ComputeMetrics();
  // Four bytes per colour: 8 bits need 4 << 8 = 1024 bytes. CreateDIBSection reads that many from
  // the block, so a shorter block is refused.
  DWORD tableBytes = h.biBitCount <= 8 ? (4u << h.biBitCount) : 0;
  if (!metrics || infoSize < h.biSize + tableBytes || m_nImageSize > fileSize - offset) {
    WriteLog("CDIBSection::ReadSection: BITMAPINFOHEADER size problem.");
    Free();
    return false;
  }
  HDC dc = GetDC(window);
  m_hSection = CreateDIBSection(dc, m_pInfo, DIB_RGB_COLORS, &m_pBits, nullptr, 0);
  // Free has set m_pBits to null, so it is non-null here only if the section was made.
  if (!m_pBits) {
    WriteLog("CDIBSection::ReadSection: CreateDIBSection failed.");
    ReleaseDC(window, dc);
    Free();
    return false;
  }
  got = 0;
  file.Read(m_pBits, m_nImageSize, &got);
  if (got < m_nImageSize) {
    WriteLog("CDIBSection::ReadSection: Bad bitmap image read.");
    ReleaseDC(window, dc);
    Free();
    return false;
  }
  ReleaseDC(window, dc);
  return true;
}

bool CDIBSection::Draw(HDC dc, POINT point, const TileRect* source) {
  if (!m_hSection || !m_pInfo) {
    WriteLog("CDIBSection::Draw: No image to draw.");
    return false;
  }
  TileRect s = source ? *source : TileRect{0, 0, GetWidth(), GetHeight()};
  SetStretchBltMode(dc, COLORONCOLOR);
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, m_hSection);
  BitBlt(dc, point.x, point.y, s.width, s.height, memory, s.x, s.y, SRCCOPY);
  // The section must be out of the memory context before that is deleted; a bitmap still selected
  // into a context cannot be deleted by Free.
  SelectObject(memory, old);
  DeleteDC(memory);
  return true;
}
