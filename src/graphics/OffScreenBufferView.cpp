/*
 * Keeps a picture in memory that shares its pixels with a DIB section, so that CDIB code can paint
 * it and GDI can copy it to the window. CreateBuffer sets up both, AddDirtyRect collects changed
 * areas, and Update renders them and copies them out. DrawToPrinter renders the whole picture and
 * prints a framed copy with rounded corners.
 */
#include "graphics/OffScreenBufferView.h"

#include <algorithm>
#include <cstring>

#include "app/Assert.h"

COffScreenBufferView::COffScreenBufferView() : m_pBuffer(nullptr), m_hSection(nullptr) {}

COffScreenBufferView::~COffScreenBufferView() {
  delete m_pBuffer;
  if (m_hSection) DeleteObject(m_hSection);
}

void COffScreenBufferView::GetRect(LPRECT rect) const {
  if (!rect) return;
  if (m_pBuffer)
    m_pBuffer->GetRect(rect);
  else
    SetRectEmpty(rect);
}

void COffScreenBufferView::GetFrameRect(LPRECT rect) const {
  if (!rect) return;
  GetRect(rect);
  // Room for a border of 2 pixels on every side, as in DrawToPrinter: 640 x 480 becomes 644 x 484.
  rect->right += 4;
  rect->bottom += 4;
}

bool COffScreenBufferView::CreateBuffer(HWND window, const CDIB* background) {
  delete m_pBuffer;
  // The 32 x 32 pixels are a placeholder that Attach frees when it switches the picture to the
  // section's pixels.
  m_pBuffer = new CDIB(32, 32);
  HDC dc = GetDC(window);
  if (m_hSection) DeleteObject(m_hSection);
  m_hSection = nullptr;
  void* pixels = nullptr;
  if (background && background->GetInfo())
    m_hSection = CreateDIBSection(dc, background->GetInfo(), DIB_RGB_COLORS, &pixels, nullptr, 0);
  // pixels is set only when background is not null, so the test order protects the use of
  // background after it.
  if (!pixels || !m_pBuffer->Attach(background->GetInfo(), static_cast<BYTE*>(pixels))) {
    WriteLog("Failed to create off screen dib");
    delete m_pBuffer;
    m_pBuffer = nullptr;
    if (m_hSection) DeleteObject(m_hSection);
    m_hSection = nullptr;
    ReleaseDC(window, dc);
    return false;
  }
  ReleaseDC(window, dc);
  return true;
}

void COffScreenBufferView::AddDirtyRect(const RECT& rect) {
  if (!m_DirtyRects.empty()) {
    RECT& front = m_DirtyRects.front();
    RECT overlap;
    // Only the front rectangle is compared. {0, 0, 10, 10} and {5, 5, 20, 20} merge into {0, 0,
    // 20, 20}; rectangles that merely touch do not intersect and stay apart.
    if (IntersectRect(&overlap, &front, &rect)) {
      UnionRect(&front, &front, &rect);
      return;
    }
  }
  m_DirtyRects.push_front(rect);
}

void COffScreenBufferView::Update(HWND window) {
  for (const RECT& r : m_DirtyRects) Render(&r);
  // A second pass, so that where rectangles overlap the window gets the pixels as the last Render
  // left them.
  for (const RECT& r : m_DirtyRects) BlitToWindow(window, r);
  m_DirtyRects.clear();
}

void COffScreenBufferView::BlitToWindow(HWND window, const RECT& rect) {
  if (!m_pBuffer || !m_hSection) return;
  HDC dc = GetDC(window);
  RECT bounds, r;
  GetRect(&bounds);
  if (IntersectRect(&r, &rect, &bounds)) {
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, m_hSection);
    BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, r.left, r.top, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  ReleaseDC(window, dc);
}

void COffScreenBufferView::RoundCorners(CDIB* picture, const RECT& rect, const BYTE colour[3],
                                        const std::vector<int>& profile) {
  if (!picture) return;
  auto paint = [&](int x, int y) {
    // Coordinates outside the picture give a null address and are skipped.
    if (BYTE* p = picture->GetPixelAddress(x, y)) std::memcpy(p, colour, 3);
  };
  for (size_t i = 0; i < profile.size(); ++i) {
    int top = static_cast<int>(i), bottom = rect.bottom - 1 - static_cast<int>(i);
    // profile[i] is how many pixels to paint at both ends of row i, counted from the top and from
    // the bottom. A first entry of 7 paints columns 0 to 6 and the last 7. The rectangle is taken
    // to start at (0, 0).
    int n = std::min(profile[i], static_cast<int>(rect.right));
    for (int k = 0; k < n; ++k) {
      paint(k, top);
      paint(k, bottom);
      paint(rect.right - 1 - k, top);
      paint(rect.right - 1 - k, bottom);
    }
  }
}

void COffScreenBufferView::DrawToPrinter(HDC dc, const RECT& target) {
  RECT r;
  GetRect(&r);
  const int w = r.right, h = r.bottom;
  if (m_pBuffer) Render(&r);
  WriteLog("rcDIB.left %i top %i right %i bottom %i", 0, 0, w, h);
  WriteLog("rcDraw->left %i top %i right %i bottom %i", static_cast<int>(target.left), static_cast<int>(target.top),
           static_cast<int>(target.right), static_cast<int>(target.bottom));
  WriteLog("COffScreenBufferView::DrawToPrinter: Using StretchDIBits to draw");
  if (!m_pBuffer) return;
  static const BYTE kBlack[3] = {0, 0, 0};
  static const BYTE kWhite[3] = {255, 255, 255};
  // Painted into the buffer itself, so the black corners stay until something paints over them.
  RoundCorners(m_pBuffer, r, kBlack, {7, 4, 3, 2, 1, 1, 1});
  CDIB framed(w + 4, h + 4);
  if (framed.GetWidth() != w + 4) return;  // no memory for the framed copy
  std::memset(framed.GetBits(), 0, framed.GetImageSize());
  RECT fr;
  framed.GetRect(&fr);
  // Must come before the Blit: the picture then covers the white pixels that reach inside the
  // border, and black from the memset remains as the rest of the frame.
  RoundCorners(&framed, fr, kWhite, {6, 4, 3, 2, 1, 1});
  m_pBuffer->Blit(&framed, 2, 2, w, h, 0, 0, COLOUR_KEY_NONE);
  // The right and bottom of target are passed as width and height, not as edges.
  StretchDIBits(dc, target.left, target.top, target.right, target.bottom, 0, 0, w + 4, h + 4, framed.GetBits(),
                framed.GetInfo(), DIB_RGB_COLORS, SRCCOPY);
}
