// Pictures placed on the page: position, depth, transparent colour, visibility, mirroring and frames.
#pragma once

#include <string>

#include "graphics/DIB.h"
#include "graphics/SpriteObserver.h"
#include "persistence/Serializer.h"

// Magenta: the transparent colour of every loaded sprite.
const COLORREF COLOUR_KEY_DEFAULT = 0x00FF00FF;
// The depth a new sprite is made with; the list renumbers sprites at this depth and above from 11.
const int SPRITE_DEFAULT_DEPTH = 10;

class CSprite : public CDIB, public CSerializable {
 public:
  CSprite(int serial, int stickerNumber, const POINT* position);
  CSprite();
  ~CSprite() override;
  // {x, y, x + width, y + height}
  void GetRect(LPRECT rect) const override;
  virtual int GetX() const;
  virtual int GetY() const;
  virtual int GetDepth() const;
  // Without telling the observer.
  virtual void SetDepth(int depth);
  virtual void Draw(CDIB* dest, const RECT* clip);
  // Adds to the list what Draw into the list's destination with that clip copies; false when that cannot be
  // composed in a list.
  virtual bool AddDraw(CBlitList& list, const RECT* clip);
  virtual bool Load(CFile& file);
  virtual bool Load(const std::string& fileName);
  virtual void SetDefaultColourKey();
  virtual void MoveTo(int x, int y);
  virtual void ChangeDepth(int depth);
  virtual bool HitTest(int x, int y);
  virtual void SetObserver(CSpriteObserver* observer);
  virtual void Invalidate(const RECT& rect);
  virtual int GetSerial() const;
  virtual int GetStickerNumber() const;
  virtual bool IsVisible() const;
  virtual bool IsHidden() const;
  virtual void Show();
  virtual void Hide();
  virtual void SetVisible(bool visible);
  virtual void ToggleFlip();
  virtual void SetFlip(bool flipped);
  virtual bool IsFlipped() const;
  virtual bool SaveToFile(const std::string& fileName);
  virtual bool LoadFromFile(const std::string& fileName);

  // Five longs: sticker number, x, y, depth, flipped.
  void Serialize(Serializer& out) override;
  void DeSerialize(DeSerializer& in) override;

  COLORREF GetColourKey() const { return m_nColourKey; }
  CSpriteObserver* GetObserver() const { return m_pObserver; }

 protected:
  // The sprite's rectangle within clip; false when nothing of it is there.
  bool ClipRect(const RECT* clip, RECT& r) const;

  int m_nX;
  int m_nY;
  int m_nDepth;
  COLORREF m_nColourKey;
  CSpriteObserver* m_pObserver;
  int m_nSerial;
  int m_nStickerNumber;
  bool m_bVisible;
  bool m_bFlipped;
};

// A sprite showing one frame of a grid of equal frames.
class CFramedSprite : public CSprite {
 public:
  CFramedSprite(int serial, int stickerNumber);
  ~CFramedSprite() override;
  // {x, y, x + frame width, y + frame height}
  void GetRect(LPRECT rect) const override;
  void Draw(CDIB* dest, const RECT* clip) override;
  bool AddDraw(CBlitList& list, const RECT* clip) override;
  bool HitTest(int x, int y) override;
  virtual int GetRows() const;
  virtual int GetColumns() const;
  virtual int GetRow() const;
  virtual int GetColumn() const;
  virtual bool SetRows(int rows);
  virtual bool SetColumns(int columns);
  virtual bool SetRow(int row);
  virtual bool SetColumn(int column);
  virtual int GetFrameHeight() const;
  virtual int GetFrameWidth() const;

 private:
  // The frame's part within clip and where it starts in the picture; false when nothing is drawn.
  bool ClipFrame(const RECT* clip, RECT& r, int& sx, int& sy) const;

  int m_nRows;
  int m_nColumns;
  int m_nRow;
  int m_nColumn;
  int m_nFrameHeight;
  int m_nFrameWidth;
};
