/*
 * Draws numbered tiles of a loaded picture and builds the opening and playing screens from them.
 * The screen functions use pictures registered beforehand through pointers that are not owned
 * here; a picture not registered is skipped. Buttons map their state to a tile, and the
 * stickers-left counter maps its number to a label and a number tile.
 */
#include "graphics/TiledBitmap.h"

#include "app/Assert.h"
#include "graphics/AnimDoc.h"
#include "persistence/FileManager.h"
#include "persistence/StickersUsed.h"

namespace {

const int kScreenWidth = 1024;
const int kScreenHeight = 768;

CTiledBitmap* g_pTitle = nullptr;
CTiledBitmap* g_pPattern = nullptr;
CTiledBitmap* g_pPlaying = nullptr;

enum { STRIPS = 0, BANDS = 1, PAGEMARKS = 2, NUMBERS = 3, LABELS = 4 };

// The registered pointer is the first element of an array, indexed by the enum above, so its order
// must match.
CTiledBitmap* Playing(int which) { return g_pPlaying ? &g_pPlaying[which] : nullptr; }

void Tile(CTiledBitmap* picture, HDC dc, int index, int x, int y) {
  if (picture) picture->DrawTile(dc, index, POINT{x, y});
}

}  // namespace

CTiledBitmap::CTiledBitmap() : m_pInfo(nullptr) {}

CTiledBitmap::~CTiledBitmap() {}

bool CTiledBitmap::LoadSection(HWND window) {
  if (!m_pInfo) return false;
  CFileManager file(true);
  bool ok = false;
  if (file.Open(m_pInfo->name)) ok = ReadSection(file, window);
  file.Close();
  return ok;
}

void CTiledBitmap::DrawTile(HDC dc, int index, POINT point) {
  // An index outside the description draws nothing, which lets callers pass a page or count
  // unchecked.
  if (!m_pInfo || index < 0 || index >= m_pInfo->count) return;
  DrawArea(dc, point, m_pInfo->tiles[index]);
}

void CTiledBitmap::DrawArea(HDC dc, POINT point, const TileRect& source) { CDIBSection::Draw(dc, point, source); }

CTiledButton::CTiledButton() : m_nState(6), m_nShownTile(0) {}

void CTiledButton::SetState(HDC dc, int state, POINT point) {
  int next = state;
  if (state == 6)
    next = 0;
  else if (m_nState == 3 && state != 4)
    next = 3;
  m_nState = next;

  const int tiles = GetInfo() ? GetInfo()->count : 0;
  // With two tiles, states other than 0 and 2 keep the tile last shown; with five, the state is
  // the tile index.
  if (tiles == 2) {
    if (next == 0)
      m_nShownTile = 0;
    else if (next == 2)
      m_nShownTile = 1;
  } else if (tiles == 5) {
    if (next >= 0 && next <= 4) m_nShownTile = next;
  }
  DrawTile(dc, m_nShownTile, point);
}

void SetOpeningPictures(CTiledBitmap* title, CTiledBitmap* pattern) {
  g_pTitle = title;
  g_pPattern = pattern;
}

void SetPlayingPictures(CTiledBitmap* pictures) { g_pPlaying = pictures; }

void DrawOpeningScreen(HDC dc) {
  // Composed in memory and copied in one go, so the window does not show the tiles appearing one
  // by one.
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, kScreenWidth, kScreenHeight);
  if (memory && bitmap) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    for (int y = 0; y < kScreenHeight; y += 8)
      for (int x = 0; x < kScreenWidth; x += 8) Tile(g_pPattern, memory, 0, x, y);
    Tile(g_pTitle, memory, 0, 282, 150);
    BitBlt(dc, 0, 0, kScreenWidth, kScreenHeight, memory, 0, 0, SRCCOPY);
    // A bitmap must not be deleted while selected into a device context, so the old one goes back
    // first.
    SelectObject(memory, old);
  }
  if (memory) DeleteDC(memory);
  if (bitmap) DeleteObject(bitmap);
}

void DrawPlayingFrame(HDC dc) {
  Tile(Playing(STRIPS), dc, 0, 0, 0);
  Tile(Playing(STRIPS), dc, 1, 0, 678);
  Tile(Playing(BANDS), dc, 0, 0, 90);
  Tile(Playing(BANDS), dc, 1, 934, 90);
  DrawPageIndicator(dc);
  DrawStickersLeft(dc);
}

void DrawPageIndicator(HDC dc) { Tile(Playing(PAGEMARKS), dc, g_PageSelector.GetPage(), 414, 705); }

// The tests run from high to low and the order matters. 150 gives label 0 with a number at x 440,
// 57 gives label 1 at 436, and 99, 9 and 1 have labels without a number. Zero and below reach
// label 4.
StickersLeftLayout GetStickersLeftLayout(int n) {
  if (n >= 224) return {0, false, {0, 0}};
  if (n >= 100) return {0, true, {440, 52}};
  if (n == 99) return {1, false, {0, 0}};
  if (n >= 10) return {1, true, {436, 52}};
  if (n == 9) return {2, false, {0, 0}};
  if (n >= 2) return {2, true, {433, 52}};
  if (n == 1) return {3, false, {0, 0}};
  return {4, false, {0, 0}};
}

void DrawStickersLeft(HDC dc) {
  StickersUsed* stickersUsed = StickersUsed::Instance();
  ASSERT_VALID(stickersUsed);
  if (!stickersUsed) return;
  const int n = stickersUsed->GetStickersLeft();
  const StickersLeftLayout layout = GetStickersLeftLayout(n);
  Tile(Playing(LABELS), dc, layout.label, 417, 52);
  // The count itself is the tile index, so 57 draws tile 57 of the numbers picture.
  if (layout.hasNumber) Tile(Playing(NUMBERS), dc, n, layout.number.x, layout.number.y);
}
