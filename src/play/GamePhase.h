// A screen of the program: the opening screen or the playing screen.
#pragma once

#include "win32.h"

// No button: the value of the pressed sticker id and the focused sheet id when none.
#define NO_BUTTON 65535

class GamePhase {
 public:
  virtual ~GamePhase();
  virtual void LoadArt(HWND window) = 0;
  virtual void Paint(HDC dc) = 0;
  virtual void CreateControls(HWND window) = 0;
  virtual void DestroyControls() = 0;
  virtual void DrawItem(DRAWITEMSTRUCT* item, UINT id) = 0;
  virtual void DrawStickerButton(DRAWITEMSTRUCT* item, UINT id, int state) = 0;
  virtual void ReleaseStickerButton() = 0;
};

// The current phase; null until the main window is created.
extern GamePhase* g_pCurrentPhase;

// Invalidates the whole client area without erasing.
void InvalidateClient(HWND window);
