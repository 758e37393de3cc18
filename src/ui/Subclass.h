// Subclassing of the program's owner-drawn buttons: arrow cursor, hover and press looks.
#pragma once

#include "app/CommandIds.h"
#include "win32.h"

// Sticker button states handed to the phase's drawing.
enum { SBS_NORMAL = 0, SBS_HOVER = 1, SBS_PRESSED = 2, SBS_RELEASED = 3 };

// What the buttons ask of the screen they are on: the button groups install the program's
// (LinkButtonSubclasses), tests their own. Every entry is set; kNoSubclassLinks does nothing.
struct SubclassLinks {
  void (*drawStickerButton)(DRAWITEMSTRUCT* item, UINT id, int state);
  void (*setSheetHover)(int hover);
};

constexpr SubclassLinks kNoSubclassLinks = {
    [](DRAWITEMSTRUCT*, UINT, int) {},
    [](int) {},
};

void SetSubclassLinks(const SubclassLinks& links);

class SubclassedWindow {
 public:
  SubclassedWindow();
  virtual LRESULT CallDefault(UINT message, WPARAM wParam, LPARAM lParam);
  virtual ~SubclassedWindow();
  virtual BOOL Subclass(HWND window) = 0;

  HWND GetWindow() const { return m_hWnd; }
  int GetState() const { return m_nState; }

 protected:
  int m_nState;
  int m_bTracking;
  HWND m_hWnd;
  WNDPROC m_pPrevProc;

  friend LRESULT CALLBACK StickerButtonProc(HWND, UINT, WPARAM, LPARAM);
};

class StickerButtonSubclass : public SubclassedWindow {
 public:
  ~StickerButtonSubclass() override;
  BOOL Subclass(HWND window) override;
};

class SheetButtonSubclass : public SubclassedWindow {
 public:
  ~SheetButtonSubclass() override;
  BOOL Subclass(HWND window) override;
};

class MenuButtonSubclass : public SubclassedWindow {
 public:
  ~MenuButtonSubclass() override;
  BOOL Subclass(HWND window) override;
};

class StartButtonSubclass : public SubclassedWindow {
 public:
  ~StartButtonSubclass() override;
  BOOL Subclass(HWND window) override;
};

LRESULT CALLBACK StickerButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK SheetButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK MenuButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK StartButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The instances, one per button (defined with the button groups so that the groups,
// which detach them, are destroyed first).
extern StickerButtonSubclass g_StickerButtonSubclass[STICKER_BUTTON_COUNT];
extern SheetButtonSubclass g_SheetButtonSubclass[SHEET_BUTTON_COUNT];
extern MenuButtonSubclass g_MenuButtonSubclass[MENU_BUTTON_COUNT];
extern StartButtonSubclass g_StartButtonSubclass[START_BUTTON_COUNT];
