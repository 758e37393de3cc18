// Told by a sprite whenever it moves, changes depth or frame, or needs redrawing.
#pragma once

#include "win32.h"

class CSprite;

// Change codes, one per notification.
const int SC_DEPTH = 1;       // first: the sprite's rectangle
const int SC_MOVED = 2;       // first: before the move, second: after it
const int SC_FRAME = 4;       // first: the sprite's rectangle
const int SC_INVALIDATE = 8;  // first: the rectangle to redraw

class CSpriteObserver {
 public:
  virtual void OnSpriteChanged(CSprite* sprite, int code, const RECT* first, const RECT* second) = 0;

 protected:
  ~CSpriteObserver() = default;
};
