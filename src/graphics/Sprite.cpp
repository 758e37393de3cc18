/*
 * Places a picture on the page and draws, hit-tests, stores and reports on it, either whole or as
 * one frame of a grid. Drawing clips the page rectangle first, turns the clipped corner into an
 * offset within the picture, and hands both to the blit with the colour key. The framed class
 * swaps in its own rectangle and offset and reuses the rest. MoveTo, ChangeDepth, SetRow,
 * SetColumn and Invalidate tell the observer when one is set; the plain setters change state
 * silently.
 */
#include "graphics/Sprite.h"

#include <algorithm>

#include "app/Assert.h"

namespace {
// Far edges of a sprite placed anywhere, kept within 32 bits.
LONG Edge(int from, int size) {
  // Summed in 64 bits because the result may not fit in 32: from 2147483640 with size 32 gives
  // 2147483672, which is cut to 2147483647 instead of wrapping to a negative edge.
  int64_t e = int64_t(from) + size;
  return e > INT32_MAX ? INT32_MAX : static_cast<LONG>(e);
}
}  // namespace

CSprite::CSprite(int serial, int stickerNumber, const POINT* position)
    : CDIB(32, 32),
      m_nX(position ? position->x : 0),
      m_nY(position ? position->y : 0),
      m_nDepth(SPRITE_DEFAULT_DEPTH),
      m_nColourKey(0xFFFF00FF),
      m_pObserver(nullptr),
      m_nSerial(serial),
      m_nStickerNumber(stickerNumber),
      m_bVisible(true),
      m_bFlipped(false) {}

// Replaces the 0xFFFF00FF set by the other constructor, so the sprite starts with the same key
// that loading would give it.
CSprite::CSprite() : CSprite(0, 0, nullptr) { m_nColourKey = COLOUR_KEY_DEFAULT; }

CSprite::~CSprite() {}

void CSprite::GetRect(LPRECT rect) const {
  if (rect) *rect = RECT{m_nX, m_nY, Edge(m_nX, GetWidth()), Edge(m_nY, GetHeight())};
}

int CSprite::GetX() const { return m_nX; }
int CSprite::GetY() const { return m_nY; }
int CSprite::GetDepth() const { return m_nDepth; }
void CSprite::SetDepth(int depth) { m_nDepth = depth; }

bool CSprite::ClipRect(const RECT* clip, RECT& r) const {
  // GetRect is virtual, so a framed sprite is clipped to its frame and not to the entire picture.
  GetRect(&r);
  if (clip) {
    r.left = std::max(r.left, clip->left);
    r.top = std::max(r.top, clip->top);
    r.right = std::min(r.right, clip->right);
    r.bottom = std::min(r.bottom, clip->bottom);
  }
  // Without overlap, left ends up at or past right (or top at or past bottom), so callers must not
  // use r after false.
  return r.left < r.right && r.top < r.bottom;
}

void CSprite::Draw(CDIB* dest, const RECT* clip) {
  RECT r;
  if (!dest || !m_bVisible || !ClipRect(clip, r)) return;
  // What the clip cuts off at the left and top becomes the offset in the picture: a sprite at x
  // 100 clipped to start at 110 passes 10.
  if (m_bFlipped)
    BlitMirrored(dest, r.left, r.top, r.right - r.left, r.bottom - r.top, r.left - m_nX, r.top - m_nY, m_nColourKey);
  else
    Blit(dest, r.left, r.top, r.right - r.left, r.bottom - r.top, r.left - m_nX, r.top - m_nY, m_nColourKey);
}

bool CSprite::AddDraw(CBlitList& list, const RECT* clip) {
  RECT r;
  // Nothing to draw counts as success; false is kept for a copy that AddBlit refuses.
  if (!m_bVisible || !ClipRect(clip, r)) return true;
  return AddBlit(list, r.left, r.top, r.right - r.left, r.bottom - r.top, r.left - m_nX, r.top - m_nY, m_nColourKey,
                 m_bFlipped);
}

bool CSprite::Load(CFile& file) {
  // The colour key is reset after a successful load, so a failed one leaves the old key in place.
  if (!CDIB::Load(file)) {
    WriteLog("Failed to load Sprite; CFile");
    return false;
  }
  SetDefaultColourKey();
  return true;
}

bool CSprite::Load(const std::string& fileName) {
  if (!CDIB::Load(fileName)) {
    WriteLog("Failed to load Sprite; LPSTR");
    return false;
  }
  SetDefaultColourKey();
  return true;
}

void CSprite::SetDefaultColourKey() { m_nColourKey = COLOUR_KEY_DEFAULT; }

void CSprite::MoveTo(int x, int y) {
  RECT before, after;
  // Taken before the position changes, because the observer needs the old place to repaint what
  // the sprite uncovers.
  GetRect(&before);
  m_nX = x;
  m_nY = y;
  GetRect(&after);
  if (m_pObserver) m_pObserver->OnSpriteChanged(this, SC_MOVED, &before, &after);
}

void CSprite::ChangeDepth(int depth) {
  if (depth == m_nDepth) return;
  // Stored before the report, because the list sorts by this value while handling it. The list may
  // then renumber it: a lone sprite changed to depth 12 ends at 11.
  m_nDepth = depth;
  if (m_pObserver) {
    RECT r;
    GetRect(&r);
    m_pObserver->OnSpriteChanged(this, SC_DEPTH, &r, nullptr);
  }
}

bool CSprite::HitTest(int x, int y) {
  // The far edges are exclusive and computed in 64 bits, so a sprite near the top of the int range
  // is still compared correctly.
  if (x < m_nX || y < m_nY || int64_t(x) >= int64_t(m_nX) + GetWidth() || int64_t(y) >= int64_t(m_nY) + GetHeight())
    return false;
  COLORREF c;
  bool ok = m_bFlipped ? GetPixelMirrored(x - m_nX, y - m_nY, c) : GetPixel(x - m_nX, y - m_nY, c);
  // A pixel of the transparent colour is a miss, so a click there can go on to a sprite below.
  return ok && c != m_nColourKey;
}

void CSprite::SetObserver(CSpriteObserver* observer) { m_pObserver = observer; }

void CSprite::Invalidate(const RECT& rect) {
  if (m_pObserver) m_pObserver->OnSpriteChanged(this, SC_INVALIDATE, &rect, nullptr);
}

int CSprite::GetSerial() const { return m_nSerial; }
int CSprite::GetStickerNumber() const { return m_nStickerNumber; }
bool CSprite::IsVisible() const { return m_bVisible; }
bool CSprite::IsHidden() const { return !m_bVisible; }
void CSprite::Show() { m_bVisible = true; }
void CSprite::Hide() { m_bVisible = false; }
void CSprite::SetVisible(bool visible) { m_bVisible = visible; }
void CSprite::ToggleFlip() { m_bFlipped = !m_bFlipped; }
void CSprite::SetFlip(bool flipped) { m_bFlipped = flipped; }
bool CSprite::IsFlipped() const { return m_bFlipped; }

bool CSprite::SaveToFile(const std::string& fileName) {
  try {
    Serializer out(fileName);
    Serialize(out);
    // Closed inside the try, so an exception thrown while finishing the file is also turned into
    // false.
    out.Close();
    return true;
  } catch (const char* message) {
    WriteLog("%s", message);
  } catch (...) {
    WriteLog("CSprite::SaveToFile: catch(...)");
  }
  return false;
}

bool CSprite::LoadFromFile(const std::string& fileName) {
  try {
    DeSerializer in(fileName);
    DeSerialize(in);
    return true;
  } catch (const char* message) {
    WriteLog("%s", message);
  } catch (...) {
    WriteLog("CSprite::LoadFromFile: catch(...)");
  }
  return false;
}

// The order must match DeSerialize, as the values carry no labels. Serial, visibility and colour
// key are not stored.
void CSprite::Serialize(Serializer& out) {
  out.PutLong(m_nStickerNumber);
  out.PutLong(m_nX);
  out.PutLong(m_nY);
  out.PutLong(m_nDepth);
  out.PutLong(m_bFlipped ? 1 : 0);
}

void CSprite::DeSerialize(DeSerializer& in) {
  // A record that ends early changes nothing.
  int32_t sticker = in.GetLong();
  int32_t x = in.GetLong();
  int32_t y = in.GetLong();
  int32_t depth = in.GetLong();
  int32_t flipped = in.GetLong();
  // Assigned directly and without a report, so the observer learns nothing of the new position or
  // depth.
  m_nStickerNumber = sticker;
  m_nX = x;
  m_nY = y;
  m_nDepth = depth;
  m_bFlipped = flipped != 0;
}

// Starts as a grid of one frame covering the initial picture. Frame sizes are recomputed in
// SetRows and SetColumns alone, so call those after loading a picture of another size.
CFramedSprite::CFramedSprite(int serial, int stickerNumber)
    : CSprite(serial, stickerNumber, nullptr),
      m_nRows(1),
      m_nColumns(1),
      m_nRow(0),
      m_nColumn(0),
      m_nFrameHeight(GetHeight()),
      m_nFrameWidth(GetWidth()) {}

CFramedSprite::~CFramedSprite() {}

void CFramedSprite::GetRect(LPRECT rect) const {
  if (rect) *rect = RECT{m_nX, m_nY, Edge(m_nX, m_nFrameWidth), Edge(m_nY, m_nFrameHeight)};
}

bool CFramedSprite::ClipFrame(const RECT* clip, RECT& r, int& sx, int& sy) const {
  if (!ClipRect(clip, r)) return false;
  // The offset within the frame plus the frame's origin: with frames 20 wide, column 2 and 5
  // pixels clipped at the left, sx is 5 + 40 = 45.
  sx = r.left - m_nX + m_nColumn * m_nFrameWidth;
  sy = r.top - m_nY + m_nRow * m_nFrameHeight;
  return sx >= 0 && sx <= GetWidth() && sy >= 0 && sy <= GetHeight();
}

void CFramedSprite::Draw(CDIB* dest, const RECT* clip) {
  RECT r;
  int sx, sy;
  if (dest && ClipFrame(clip, r, sx, sy))
    Blit(dest, r.left, r.top, r.right - r.left, r.bottom - r.top, sx, sy, m_nColourKey);
}

bool CFramedSprite::AddDraw(CBlitList& list, const RECT* clip) {
  RECT r;
  int sx, sy;
  if (!ClipFrame(clip, r, sx, sy)) return true;
  return AddBlit(list, r.left, r.top, r.right - r.left, r.bottom - r.top, sx, sy, m_nColourKey, false);
}

bool CFramedSprite::HitTest(int x, int y) {
  if (x < m_nX || y < m_nY || int64_t(x) >= int64_t(m_nX) + m_nFrameWidth ||
      int64_t(y) >= int64_t(m_nY) + m_nFrameHeight)
    return false;
  COLORREF c;
  // Reads the pixel from the frame being shown, so the transparent areas follow the current row
  // and column.
  return GetPixel(x - m_nX + m_nColumn * m_nFrameWidth, y - m_nY + m_nRow * m_nFrameHeight, c) && c != m_nColourKey;
}

int CFramedSprite::GetRows() const { return m_nRows; }
int CFramedSprite::GetColumns() const { return m_nColumns; }
int CFramedSprite::GetRow() const { return m_nRow; }
int CFramedSprite::GetColumn() const { return m_nColumn; }
int CFramedSprite::GetFrameHeight() const { return m_nFrameHeight; }
int CFramedSprite::GetFrameWidth() const { return m_nFrameWidth; }

bool CFramedSprite::SetRows(int rows) {
  if (rows < 1) {
    WriteLog("Invalid number of rows");
    return false;
  }
  // Whole-number division: a height of 100 in 3 rows gives frames of 33, and the last pixel row
  // belongs to no frame. More rows than pixels gives 0 and is refused.
  int height = GetHeight() / rows;
  if (height < 1) {
    WriteLog("Can't make them that small");
    return false;
  }
  m_nRows = rows;
  // The old row may not exist in the new grid, so the first one is selected.
  m_nRow = 0;
  m_nFrameHeight = height;
  return true;
}

bool CFramedSprite::SetColumns(int columns) {
  if (columns < 1) return false;
  int width = GetWidth() / columns;
  if (width < 1) {
    WriteLog("Can't make them that small");
    return false;
  }
  m_nColumns = columns;
  m_nColumn = 0;
  m_nFrameWidth = width;
  return true;
}

bool CFramedSprite::SetRow(int row) {
  if (row < 0 || row >= m_nRows) {
    WriteLog("Invalid row");
    return false;
  }
  // False also means that the row was already shown; true means that the frame really changed.
  if (row == m_nRow) return false;
  m_nRow = row;
  if (m_pObserver) {
    RECT r;
    // Frames are equal in size, so one rectangle covers both the old frame and the new one.
    GetRect(&r);
    m_pObserver->OnSpriteChanged(this, SC_FRAME, &r, nullptr);
  }
  return true;
}

bool CFramedSprite::SetColumn(int column) {
  if (column < 0 || column >= m_nColumns) {
    WriteLog("Invalid column");
    return false;
  }
  // As in SetRow, an unchanged column returns false and causes no redraw.
  if (column == m_nColumn) return false;
  m_nColumn = column;
  if (m_pObserver) {
    RECT r;
    GetRect(&r);
    m_pObserver->OnSpriteChanged(this, SC_FRAME, &r, nullptr);
  }
  return true;
}
