// The page window: a child of the main window that shows the page.
#pragma once

#include "ui/CreateDescription.h"
#include "win32.h"

// Fixed place and size of the page window in the main window.
#define PAGE_WINDOW_X 90
#define PAGE_WINDOW_Y 90
#define PAGE_WINDOW_WIDTH 844
#define PAGE_WINDOW_HEIGHT 588

class ChildWindow {
 public:
  ChildWindow(WNDPROC windowProcedure, LPCSTR className, HINSTANCE instance, int x, int y, int width, int height,
              HWND parent);

  HWND getHWnd() const { return m_hWnd; }

 private:
  WNDCLASSEXA m_WndClass;
  CreateDescription m_Create;
  HWND m_hWnd;
};

// The page window object while play runs, else null.
extern ChildWindow* g_pPageWindow;

LRESULT CALLBACK PageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
