// The command ids of the buttons and keys, the sheet and sticker counts, and the sticker index.
#pragma once

#include "win32.h"

#define IDM_START 1000
#define IDM_QUIT 1001
#define IDM_PRINT 1002
#define IDM_CLEARALL 1003
#define IDM_INFO 1004
#define IDM_PREVPAGE 1005
#define IDM_NEXTPAGE 1006
#define IDM_SHEET_FIRST 1007
#define IDM_SHEET_LAST 1014
#define IDM_STICKER_FIRST 1015
#define IDM_STICKER_LAST 1042

#define START_BUTTON_COUNT 1
#define MENU_BUTTON_COUNT 6
#define SHEET_BUTTON_COUNT 8
// One button per sticker of the chosen sheet.
#define STICKER_BUTTON_COUNT 28

const int NUMBEROFSTICKERGRAPHICS = SHEET_BUTTON_COUNT * STICKER_BUTTON_COUNT;
const int STICKER01_01 = 0;

// The sticker index of a sticker button on a sheet: (sheet - 1) x 28 + (button - 1), from the command ids.
// Ids outside their ranges give an index outside 0 to 223, which the stickers-used record refuses.
inline int StickerIndexOf(UINT sheetId, UINT buttonId) {
  return static_cast<int>(sheetId - IDM_SHEET_FIRST) * STICKER_BUTTON_COUNT +
         static_cast<int>(buttonId - IDM_STICKER_FIRST);
}
