// A picture of any uncompressed bit depth held in a DIB section and drawn straight into a device context.
#pragma once

#include "persistence/SpriteSheetInfo.h"
#include "win32.h"

class CFile;

class CDIBSection {
 public:
  CDIBSection();
  virtual ~CDIBSection();
  // Reads a bitmap data file; the window's device context makes the DIB section.
  virtual bool ReadSection(CFile& file, HWND window);
  // Copies source {x, y, width, height} (null: the whole picture) to the point.
  virtual bool Draw(HDC dc, POINT point, const TileRect* source);
  virtual void Free();

  bool Draw(HDC dc, POINT point, const TileRect& source) { return Draw(dc, point, &source); }
  // Checks the header and computes the pixel data size.
  bool ComputeMetrics();

  HBITMAP GetSection() const { return m_hSection; }
  const BITMAPINFO* GetInfo() const { return m_pInfo; }
  void* GetBits() const { return m_pBits; }
  DWORD GetImageSize() const { return m_nImageSize; }
  int GetWidth() const { return m_pInfo ? m_pInfo->bmiHeader.biWidth : 0; }
  int GetHeight() const { return m_pInfo ? m_pInfo->bmiHeader.biHeight : 0; }

  CDIBSection(const CDIBSection&) = delete;
  CDIBSection& operator=(const CDIBSection&) = delete;

 private:
  HBITMAP m_hSection;
  void* m_pBits;
  BITMAPINFO* m_pInfo;
  DWORD m_nImageSize;
};
