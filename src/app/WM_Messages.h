// The main window's message handlers.
#pragma once

#include "app/CommandIds.h"
#include "win32.h"

// Private messages of the main window.
#define WM_CREATE_PAGE_WINDOW 2024
#define WM_CREATE_PHASE_CONTROLS 2025
// The book could not be saved (the first time in a run): the message box says so.
#define WM_BOOK_NOT_SAVED 2027

// Phase numbers.
#define PHASE_OPENING 0
#define PHASE_ENTERING_PLAY 1
#define PHASE_PLAYING 2

class CMessages {
 public:
  CMessages();
  virtual ~CMessages();

  int WM_Create(HWND window, const CREATESTRUCTA* create);
  void WM_Paint(HWND window);
  void WM_CreatePageWindow(HWND window);
  void WM_Keydown(HWND window, WPARAM key, LPARAM flags);
  void WM_Drawitem(UINT id, DRAWITEMSTRUCT* item);
  void WM_Activateapp(HWND window, BOOL active, LPARAM thread);
  LRESULT WM_Command(HWND window, UINT id, UINT notification);
  void WM_Close(HWND window);
  void WM_Mousemove(HWND window);
  void WM_Lbuttondown(HWND window);
  void WM_Lbuttonup(HWND window);
  void WM_BookNotSaved(HWND window);

  int m_nPhase;
};

extern CMessages MESSAGES;
// Follows every WM_ACTIVATEAPP.
extern BOOL g_bAppActive;

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The command of a key on the playing screen, 0 for none.
UINT PlayingKeyCommand(WPARAM key);
