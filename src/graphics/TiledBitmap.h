// Pictures made of tiles, drawn straight into device contexts, and the screen's decoration.
#pragma once

#include "win32.h"
#include "graphics/DIBSection.h"
#include "persistence/SpriteSheetInfo.h"

class CTiledBitmap : public CDIBSection {
 public:
  CTiledBitmap();
  ~CTiledBitmap() override;
  virtual void DrawTile(HDC dc, int index, POINT point);
  // Copies source {x, y, width, height} of the picture to the point.
  virtual void DrawArea(HDC dc, POINT point, const TileRect& source);

  void SetInfo(const SpriteSheetInfo* info) { m_pInfo = info; }
  const SpriteSheetInfo* GetInfo() const { return m_pInfo; }
  // Reads the described file into the picture; without a description nothing happens.
  bool LoadSection(HWND window);

 private:
  const SpriteSheetInfo* m_pInfo;
};

// A button image: the state chooses the tile.
class CTiledButton : public CTiledBitmap {
 public:
  CTiledButton();
  void SetState(HDC dc, int state, POINT point = POINT{0, 0});
  int GetState() const { return m_nState; }
  int GetShownTile() const { return m_nShownTile; }

 private:
  int m_nState;
  int m_nShownTile;
};

// The pictures the decoration is drawn from, registered by their owners.
void SetOpeningPictures(CTiledBitmap* title, CTiledBitmap* pattern);
// Five pictures: horizontal strips, vertical strips, page marks, numbers, counter labels.
void SetPlayingPictures(CTiledBitmap* pictures);

void DrawOpeningScreen(HDC dc);
void DrawPlayingFrame(HDC dc);
void DrawPageIndicator(HDC dc);
void DrawStickersLeft(HDC dc);

// Label tile and number tile position of the stickers-left counter for n stickers left;
// the number is drawn only when hasNumber is set.
struct StickersLeftLayout {
  int label;
  bool hasNumber;
  POINT number;
};
StickersLeftLayout GetStickersLeftLayout(int stickersLeft);
