// The page composed off screen, with the list of rectangles that no longer match the document.
#pragma once

#include <list>
#include <vector>

#include "graphics/DIB.h"
#include "win32.h"

class COffScreenBufferView {
 public:
  COffScreenBufferView();
  // Redraws that rectangle of the buffer (null: all of it) from the document.
  virtual void Render(const RECT* rect) = 0;
  virtual ~COffScreenBufferView();
  // {0, 0, width, height} of the buffer; empty without one.
  virtual void GetRect(LPRECT rect) const;
  // The buffer's rectangle with right and bottom each 4 larger.
  virtual void GetFrameRect(LPRECT rect) const;

  // Makes the buffer the size of the background.
  bool CreateBuffer(HWND window, const CDIB* background);
  void AddDirtyRect(const RECT& rect);
  // Renders every dirty rectangle, then copies each to the window, then forgets them.
  void Update(HWND window);
  void BlitToWindow(HWND window, const RECT& rect);
  // Prints the framed page into target {left, top, width, height}.
  void DrawToPrinter(HDC dc, const RECT& target);
  // Paints the four corners of rect {0, 0, right, bottom}: count[i] pixels on row i from each corner.
  void RoundCorners(CDIB* picture, const RECT& rect, const BYTE colour[3], const std::vector<int>& profile);

  CDIB* GetBuffer() const { return m_pBuffer; }
  const std::list<RECT>& GetDirtyRects() const { return m_DirtyRects; }

  COffScreenBufferView(const COffScreenBufferView&) = delete;
  COffScreenBufferView& operator=(const COffScreenBufferView&) = delete;

 private:
  CDIB* m_pBuffer;
  HBITMAP m_hSection;
  std::list<RECT> m_DirtyRects;  // newest at the front
};
