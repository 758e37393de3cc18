// A 24-bit picture in plain memory: rows bottom-up, padded to 4 bytes, addressed from the top-left pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win32.h"

class CFile;

// Colour values are 0x00BBGGRR; this key means that no colour is transparent.
const COLORREF COLOUR_KEY_NONE = 0xFFFFFFFF;

// Columns start .. end - 1 of one row.
struct PixelRun {
  int32_t start;
  int32_t end;
};

class CBlitList;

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

  // Writable addresses: the picture may change through them.
  BYTE* GetPixelAddress(int x, int y) const;
  BYTE* GetPixelAddressMirrored(int x, int y) const;
  bool GetPixel(int x, int y, COLORREF& colour) const;
  bool GetPixelMirrored(int x, int y, COLORREF& colour) const;

  // Copies w x h from (sx, sy) here to (dx, dy) in dest, skipping pixels of the key colour.
  // Clipped to both pictures.
  void Blit(CDIB* dest, int dx, int dy, int w, int h, int sx, int sy, COLORREF key) const;
  // The same from the left-right mirror image: dest column dx + i gets column width - 1 - sx - i.
  void BlitMirrored(CDIB* dest, int dx, int dy, int w, int h, int sx, int sy, COLORREF key) const;
  // Adds to the list, on top, the copy that Blit (mirrored: BlitMirrored) with these arguments makes into the
  // list's destination. False when it cannot be composed in a list (a keyed picture whose pixels are not its
  // own, or the destination itself); the list is then unchanged.
  bool AddBlit(CBlitList& list, int dx, int dy, int w, int h, int sx, int sy, COLORREF key, bool mirrored) const;

  const BITMAPINFO* GetInfo() const { return m_pInfo; }
  BYTE* GetBits() const {
    m_bRunsValid = false;
    return m_pBits;
  }
  DWORD GetImageSize() const { return m_nImageSize; }
  int GetStride() const { return Stride(m_nWidth); }

  // Bytes per row of a 24-bit picture of that width.
  static int Stride(int width) { return (width * 3 + 3) & ~3; }

  CDIB(const CDIB&) = delete;
  CDIB& operator=(const CDIB&) = delete;

 private:
  void FreeAll();
  void SetInfo(BITMAPINFO* info, BYTE* pixels, bool owned);
  const BYTE* Address(int x, int y) const;
  bool BuildRuns(COLORREF key) const;

  friend class CBlitList;

  // Runs of pixels that are not the key colour, per row from the top, for keyed blits of pictures whose
  // pixels are their own; forgotten whenever the pixels may have changed.
  mutable std::vector<PixelRun> m_Runs;
  mutable std::vector<uint32_t> m_RowRuns;  // row y: runs m_RowRuns[y] .. m_RowRuns[y + 1]
  mutable COLORREF m_nRunsKey = 0;
  mutable bool m_bRunsValid = false;

  BITMAPINFO* m_pInfo;
  BYTE* m_pBits;
  bool m_bOwnsBits;
  int m_nWidth;
  int m_nHeight;
  DWORD m_nImageSize;
};
