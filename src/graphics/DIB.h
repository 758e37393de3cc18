// A 24-bit picture in plain memory: rows bottom-up, padded to 4 bytes, addressed from the top-left pixel.
#pragma once

#include <string>

#include "win32.h"

class CFile;

// Colour values are 0x00BBGGRR; this key means that no colour is transparent.
const COLORREF COLOUR_KEY_NONE = 0xFFFFFFFF;

class CDIB {
 public:
  CDIB(int width, int height);
  virtual ~CDIB();
  virtual int GetHeight() const;
  virtual int GetWidth() const;
  // {0, 0, width, height}
  virtual void GetRect(LPRECT rect) const;

  // A new 24-bit picture of that size, pixels not initialised. False only when memory runs out.
  bool Create(int width, int height);
  // Uses pixels from elsewhere (not owned) with a copy of the 44-byte description.
  bool Attach(const BITMAPINFO* info, BYTE* pixels);
  bool Load(CFile& file);
  bool Load(const std::string& fileName);

  BYTE* GetPixelAddress(int x, int y) const;
  BYTE* GetPixelAddressMirrored(int x, int y) const;
  bool GetPixel(int x, int y, COLORREF& colour) const;
  bool GetPixelMirrored(int x, int y, COLORREF& colour) const;

  // Copies w x h from (sx, sy) here to (dx, dy) in dest, skipping pixels of the key colour.
  // Clipped to both pictures.
  void Blit(CDIB* dest, int dx, int dy, int w, int h, int sx, int sy, COLORREF key) const;
  // The same from the left-right mirror image: dest column dx + i gets column width - 1 - sx - i.
  void BlitMirrored(CDIB* dest, int dx, int dy, int w, int h, int sx, int sy, COLORREF key) const;

  const BITMAPINFO* GetInfo() const { return m_pInfo; }
  BYTE* GetBits() const { return m_pBits; }
  DWORD GetImageSize() const { return m_nImageSize; }
  int GetStride() const { return Stride(m_nWidth); }

  // Bytes per row of a 24-bit picture of that width.
  static int Stride(int width) { return (width * 3 + 3) & ~3; }

  CDIB(const CDIB&) = delete;
  CDIB& operator=(const CDIB&) = delete;

 private:
  void FreeAll();
  void SetInfo(BITMAPINFO* info, BYTE* pixels, bool owned);

  BITMAPINFO* m_pInfo;
  BYTE* m_pBits;
  bool m_bOwnsBits;
  int m_nWidth;
  int m_nHeight;
  DWORD m_nImageSize;
};
