// The page view: draws the document into the off-screen buffer and drags a peeled sticker.
#pragma once

#include "graphics/AnimDoc.h"
#include "graphics/BlitList.h"
#include "graphics/OffScreenBufferView.h"
#include "win32.h"

class StickerOverPosition;

// Page window limits for the cursor during a drag, inclusive.
const int PAGE_CURSOR_MAX_X = 844;
const int PAGE_CURSOR_MAX_Y = 588;
// Posted to the page window when a sticker has stuck.
const UINT WM_STICKER_STUCK = 2026;

// What the view needs from the playing screen around it: the program installs its table in g_AnimView at
// start (app/AnimViewLinks.cpp), tests give their own. Every entry is set; kNoAnimViewLinks does nothing.
struct CAnimViewLinks {
  // The placement rule: a checker is made for each drop, asked, and deleted.
  StickerOverPosition* (*newPlacementChecker)();
  bool (*isValidPlacementChecker)(const StickerOverPosition* checker);
  bool (*isOverPosition)(StickerOverPosition* checker);
  void (*deletePlacementChecker)(StickerOverPosition* checker);
  void (*soundEffect)(HWND window, int index);
  void (*releaseStickerButton)();
  void (*setCursorMode)(int mode);  // 0 shown, 2 hidden
  int (*getCursorMode)();
  HCURSOR (*arrow)();
  HWND (*mainWindow)();
  HWND (*pageWindow)();
  void (*drawStickersLeft)(HDC dc);
};

// No checker, no sound, no button, no cursor and no windows.
constexpr CAnimViewLinks kNoAnimViewLinks = {
    []() -> StickerOverPosition* { return nullptr; },
    [](const StickerOverPosition*) { return false; },
    [](StickerOverPosition*) { return false; },
    [](StickerOverPosition*) {},
    [](HWND, int) {},
    []() {},
    [](int) {},
    []() { return 0; },
    []() -> HCURSOR { return nullptr; },
    []() -> HWND { return nullptr; },
    []() -> HWND { return nullptr; },
    [](HDC) {},
};

class CAnimView : public COffScreenBufferView {
 public:
  explicit CAnimView(const CAnimViewLinks& links);
  void SetLinks(const CAnimViewLinks& links) { m_Links = links; }
  void Render(const RECT* rect) override;
  ~CAnimView() override;
  virtual void SetDocument(CAnimDoc* document);
  virtual void OnLButtonDown(HWND window, UINT flags, int x, int y);
  virtual void OnRButtonDown(HWND window, UINT flags, int x, int y);
  virtual void OnMouseMove(HWND window, UINT flags, int x, int y);

  bool NewBackground(HWND window, const CDIB* picture);
  void RedrawAll();
  void InvalidateSprite(CSprite* sprite);
  void BeginDrag(HWND window, int x, int y, CSprite* sprite);
  void OnLButtonUp(HWND window, UINT flags, int x, int y);
  // Every sprite off the page; a drag ends first.
  void DeleteAllSprites();
  // A sticker in hand leaves the page and goes back to its sheet; the drag ends. Nothing without a drag.
  void PutBackSticker();
  void CancelDrag();
  void EndDrag(HWND window);
  void RemoveSprite(CSprite* sprite);

  CAnimDoc* GetDocument() const { return m_pDocument; }
  bool IsDragging() const { return m_bDragging; }
  CSprite* GetCapturedSprite() const { return m_pCapturedSprite; }
  POINT GetGrabOffset() const { return POINT{m_nGrabX, m_nGrabY}; }

 private:
  // The sticker in hand, if any, off the page; the cursor shown and the sticker button released.
  void ReturnSticker();

  CAnimDoc* m_pDocument;
  bool m_bDragging;
  CSprite* m_pCapturedSprite;
  int m_nGrabX;
  int m_nGrabY;
  CAnimViewLinks m_Links;
  CBlitList m_Blits;
};

extern CAnimView g_AnimView;
