// The application window and the application object that holds the display.
#pragma once

#include "ui/CreateDescription.h"
#include "win32.h"

class CAppWindow {
 public:
  CAppWindow(WNDPROC windowProcedure, LPCSTR className, LPCSTR title, HINSTANCE instance, int showCommand, int iconId,
             int width, int height, DWORD windowStyle);
  virtual ~CAppWindow();

  HWND getHWnd() const { return m_hWnd; }
  HINSTANCE getHInstance() const { return m_hInstance; }

 protected:
  WNDCLASSEXA m_WndClass;
  CreateDescription m_Create;
  HWND m_hWnd;
  HINSTANCE m_hInstance;
};

class CApplication : public CAppWindow {
 public:
  CApplication(WNDPROC windowProcedure, LPCSTR className, LPCSTR title, HINSTANCE instance, int showCommand, int iconId,
               int width, int height, DWORD windowStyle);
  ~CApplication() override;

 private:
  void TakeDisplay(int width, int height);

  LPDIRECTDRAW m_pDirectDraw;
};

// The application object while WinMain runs, else null.
extern CApplication* g_pApplication;

// The main window, or null; known from its WM_CREATE on, so that a failed check
// during creation can close it.
HWND GetMainWindow();
void SetMainWindow(HWND window);
