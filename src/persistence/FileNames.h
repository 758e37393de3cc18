// Names of the data and save files, relative to the base directory.
#pragma once

#include "persistence/StickersUsed.h"

// "\data005\bSSPP.dat": sheet SS, place PP of sticker index i (both from 01).
extern const char* const (&g_StickerButtonNames)[NUMBEROFSTICKERGRAPHICS];
// "\data005\sSSPP.dat" by the same rule, for every sheet.
extern const char* const (&g_StickerPictureNames)[NUMBEROFSTICKERGRAPHICS];
// The sticker pictures the missing-file check covers: sheets 1 to 4.
const int NUMBEROFCHECKEDSTICKERPICTURES = 112;
// Page 0 and page 1.
extern const char* const g_PageBackgroundNames[2];
// Page 0, page 1, then the stickers-used record.
extern const char* const g_PageSaveNames[3];
// There while a clear all is under way: "\save005\clearall.sav".
extern const char* const g_ClearAllMarkName;
// Quit, print, clear all, About, previous page, next page (commands 1001 to 1006).
extern const char* const g_CommandButtonNames[6];
// Sheets 1 to 8 (commands 1007 to 1014).
extern const char* const g_SheetButtonNames[8];
extern const char* const g_StartButtonName;
// The four corner pieces of the page.
extern const char* const g_PageCornersName;
