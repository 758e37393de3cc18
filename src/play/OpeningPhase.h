// The opening screen: a title picture over a pattern, and the start button.
#pragma once

#include "graphics/TiledBitmap.h"
#include "play/GamePhase.h"

class COpeningPhase : public GamePhase {
 public:
  COpeningPhase();
  ~COpeningPhase() override;
  void LoadArt(HWND window) override;
  void Paint(HDC dc) override;
  void CreateControls(HWND window) override;
  void DestroyControls() override;
  void DrawItem(DRAWITEMSTRUCT* item, UINT id) override;
  void DrawStickerButton(DRAWITEMSTRUCT* item, UINT id, int state) override;
  void ReleaseStickerButton() override;

 private:
  CTiledBitmap m_Title;
  CTiledBitmap m_Pattern;
};

extern COpeningPhase OpeningPhase;
