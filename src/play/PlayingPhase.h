// The playing screen: the frame around the page, the menu, the sheets and the stickers.
#pragma once

#include "app/CommandIds.h"
#include "graphics/TiledBitmap.h"
#include "play/GamePhase.h"

class CPlayingPhase : public GamePhase {
 public:
  CPlayingPhase();
  ~CPlayingPhase() override;
  void LoadArt(HWND window) override;
  void Paint(HDC dc) override;
  void CreateControls(HWND window) override;
  void DestroyControls() override;
  void DrawItem(DRAWITEMSTRUCT* item, UINT id) override;
  void DrawStickerButton(DRAWITEMSTRUCT* item, UINT id, int state) override;
  void ReleaseStickerButton() override;

  void LoadButtonImages(HWND window);
  void SelectSheet(HWND window, UINT id);
  void PeelSticker(HWND window, UINT id);
  // A menu command from the keyboard: the button flashes, then the command is posted.
  void PressKeyButton(HWND window, UINT id);
  // BM_SETSTATE true, false, true on every sticker button.
  void RedrawStickerButtons();

  UINT GetStkrBtnPressed() const { return m_nPressedSticker; }
  UINT GetCurrentSheet() const { return m_nCurrentSheet; }
  void SetSheetHover(int hover) { m_nSheetHover = hover; }
  int GetSheetHover() const { return m_nSheetHover; }

 private:
  void DrawSheetButton(DRAWITEMSTRUCT* item, UINT id);

  CTiledBitmap m_Pictures[5];
  UINT m_nCurrentSheet;
  UINT m_nFocusedSheet;
  int m_nSheetHover;
  UINT m_nPressedSticker;
};

extern CPlayingPhase PlayingPhase;
