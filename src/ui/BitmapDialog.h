// Modal dialogs built in memory around a background picture with picture buttons.
#pragma once

#include "win32.h"

// Dialog kinds, the index into the kind table.
enum { BD_YESNO = 0, BD_OK = 1, BD_QUIT = 2, BD_KINDS = 3 };

// Answer of the Yes/No kind for No (or Escape).
#define BD_ANSWER_NO 2

// Size of the in-memory template block.
#define BD_TEMPLATE_SIZE 4096

struct DialogItemInfo {
  LONG x, y, width, height;  // template units
  LONG id;
  DWORD style;
  const WCHAR* windowClass;  // null ends a list
  const WCHAR* text;
};

struct DialogKindInfo {
  DWORD style;
  SHORT x, y;
  SHORT width, height;  // template units
  const WCHAR* menu;
  const WCHAR* windowClass;
  const WCHAR* title;
  WORD pointSize;
  const WCHAR* faceName;
  const DialogItemInfo* items;
};

// Attaches the item lists to the kind table.
void InitDialogTables();
const DialogKindInfo& GetDialogKind(int kind);

// Shows a modal dialog of the kind with the background bitmap; returns its result
// (1 first button, 2 No or Escape, -1 creation failure, 0 no memory for the template).
INT_PTR ShowBitmapDialog(HWND owner, int kind, DLGPROC proc, LPCSTR background);

// The dialog template of the kind in a GlobalAlloc block (free with GlobalFree), or NULL.
HGLOBAL BuildDialogTemplate(int kind);

INT_PTR CALLBACK YesNoDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK OkDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK QuitDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

BOOL DrawDialogBackground(HDC dc, LPCSTR bitmapName, POINT point);
BOOL DrawBitmapButton(const DRAWITEMSTRUCT* item, LPCSTR downName, LPCSTR upName);
void CentreDialog(HWND dialog, int yOffset);
HBRUSH SetTransparentColours(HDC dc);
