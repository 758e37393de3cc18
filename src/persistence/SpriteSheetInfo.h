// Descriptions of the pictures made of tiles.
#pragma once

#include <cstdint>

// A tile within its picture: top-left origin, in the picture's pixels.
struct TileRect {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
};

struct SpriteSheetInfo {
  int32_t count;          // number of tiles
  const TileRect* tiles;  // count rectangles
  const char* name;       // the picture file, relative to the base directory
};

// Fixed pictures of the opening and playing screens.
extern const SpriteSheetInfo g_TitleInfo;             // m0005: opening title
extern const SpriteSheetInfo g_BackgroundInfo;        // m0001: opening background pattern
extern const SpriteSheetInfo g_HorizontalStripsInfo;  // m0006: two strips 1024 x 90
extern const SpriteSheetInfo g_VerticalStripsInfo;    // m0003: two strips 90 x 588
extern const SpriteSheetInfo g_PageMarksInfo;         // b0017: 26 page marks
extern const SpriteSheetInfo g_NumbersInfo;           // b0020: tile n shows the number n (0 to 224)
extern const SpriteSheetInfo g_CounterLabelsInfo;     // b0019: 5 counter labels

// Tiles of the button pictures: two states one above the other, or the five
// states of a sticker button side by side (the fifth is the used look).
extern const TileRect g_StartButtonTiles[2];
extern const TileRect g_QuitButtonTiles[2];
extern const TileRect g_ClearAllButtonTiles[2];
extern const TileRect g_SmallButtonTiles[2];  // print, About, previous page, next page
extern const TileRect g_SheetButtonTiles[2];
extern const TileRect g_StickerButtonTiles[5];
