/*
 * Describes where each tile lies in the fixed pictures and the button pictures. Regular columns of
 * tiles are computed at compile time, the rest are written out, and each SpriteSheetInfo joins a
 * tile array to its count and picture file. The counts are typed by hand and must match the array
 * lengths. The button tiles carry no file name.
 */
#include "persistence/SpriteSheetInfo.h"

namespace {

struct PageMarkTiles {
  TileRect tiles[26];
};

constexpr PageMarkTiles MakePageMarks() {
  PageMarkTiles t{};
  // The marks begin one row down: tile 0 is at y = 40 and tile 24 at y = 1000.
  for (int i = 0; i < 25; ++i) t.tiles[i] = TileRect{0, 40 * (i + 1), 196, 40};
  // The last tile has no area, so index 25 is valid but covers no pixels.
  t.tiles[25] = TileRect{0, 0, 0, 0};
  return t;
}

struct NumberTiles {
  TileRect tiles[225];
};

// The numbers picture holds its digits in a fixed order; tile n is the row
// that shows n. Rows 0, 1, 9, 99 and 224 fall back to the top row.
constexpr NumberTiles MakeNumbers() {
  NumberTiles t{};
  for (int n = 0; n < 225; ++n) {
    // The rows run downwards from 223 and skip 99 and 9, so the constant drops by one below each
    // gap. 223 is row 0 and 100 is row 123; 98 follows at row 124 and 10 at 212; 8 follows at row
    // 213 and 2 at 219. The numbers with no row of their own keep k = 0.
    int k = 0;
    if (n >= 2 && n <= 8)
      k = 221 - n;
    else if (n >= 10 && n <= 98)
      k = 222 - n;
    else if (n >= 100 && n <= 223)
      k = 223 - n;
    t.tiles[n] = TileRect{0, 24 * k, 30, 24};
  }
  return t;
}

struct LabelTiles {
  TileRect tiles[5];
};

constexpr LabelTiles MakeLabels() {
  LabelTiles t{};
  // Five rows without gaps, from y = 0 to y = 96.
  for (int i = 0; i < 5; ++i) t.tiles[i] = TileRect{0, 24 * i, 190, 24};
  return t;
}

constexpr TileRect kScreenTile[1] = {{0, 0, 460, 468}};
constexpr TileRect kHorizontalStrips[2] = {{0, 0, 1024, 90}, {0, 90, 1024, 90}};
constexpr TileRect kVerticalStrips[2] = {{0, 0, 90, 588}, {90, 0, 90, 588}};
// These tables have static storage, so the pointers kept in the infos below stay valid.
constexpr PageMarkTiles kPageMarks = MakePageMarks();
constexpr NumberTiles kNumbers = MakeNumbers();
constexpr LabelTiles kLabels = MakeLabels();

}  // namespace

const SpriteSheetInfo g_TitleInfo = {1, kScreenTile, "\\data005\\m0005.dat"};
const SpriteSheetInfo g_BackgroundInfo = {1, kScreenTile, "\\data005\\m0001.dat"};
const SpriteSheetInfo g_HorizontalStripsInfo = {2, kHorizontalStrips, "\\data005\\m0006.dat"};
const SpriteSheetInfo g_VerticalStripsInfo = {2, kVerticalStrips, "\\data005\\m0003.dat"};
// The 26 includes the empty last tile.
const SpriteSheetInfo g_PageMarksInfo = {26, kPageMarks.tiles, "\\data005\\b0017.dat"};
const SpriteSheetInfo g_NumbersInfo = {225, kNumbers.tiles, "\\data005\\b0020.dat"};
const SpriteSheetInfo g_CounterLabelsInfo = {5, kLabels.tiles, "\\data005\\b0019.dat"};

const TileRect g_StartButtonTiles[2] = {{0, 0, 124, 50}, {0, 50, 124, 50}};
const TileRect g_QuitButtonTiles[2] = {{0, 0, 128, 50}, {0, 50, 128, 50}};
const TileRect g_ClearAllButtonTiles[2] = {{0, 0, 190, 34}, {0, 34, 190, 34}};
const TileRect g_SmallButtonTiles[2] = {{0, 0, 64, 60}, {0, 60, 64, 60}};
const TileRect g_SheetButtonTiles[2] = {{0, 0, 60, 65}, {0, 65, 60, 65}};
const TileRect g_StickerButtonTiles[5] = {
    {0, 0, 60, 60}, {60, 0, 60, 60}, {120, 0, 60, 60}, {180, 0, 60, 60}, {240, 0, 60, 60}};
