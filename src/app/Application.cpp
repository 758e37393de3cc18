/*
 * Creates the main window and then takes the whole display for it through DirectDraw. The base
 * class constructor makes the window first, because TakeDisplay needs its handle; the destructor
 * restores the display mode before it lets DirectDraw go. A failed DirectDraw step is logged and
 * construction goes on, so the object can exist without the display.
 */
#include "app/Application.h"

#include <cstring>

#include "app/Assert.h"

CApplication* g_pApplication = nullptr;

namespace {
// The main window from its WM_CREATE to its WM_DESTROY.
HWND g_hMainWindow = NULL;
}  // namespace

// CreateWindowExA sends WM_CREATE before it returns, while m_hWnd is still NULL. During that time
// the handle recorded through SetMainWindow is the one that answers.
HWND GetMainWindow() {
  if (g_pApplication && g_pApplication->getHWnd()) return g_pApplication->getHWnd();
  return g_hMainWindow;
}

void SetMainWindow(HWND window) { g_hMainWindow = window; }

CAppWindow::CAppWindow(WNDPROC windowProcedure, LPCSTR className, LPCSTR title, HINSTANCE instance, int showCommand,
                       int iconId, int width, int height, DWORD windowStyle)
    : m_hWnd(NULL), m_hInstance(instance) {
  std::memset(&m_WndClass, 0, sizeof m_WndClass);
  m_WndClass.cbSize = sizeof(WNDCLASSEXA);
  m_WndClass.style = CS_HREDRAW | CS_VREDRAW;
  m_WndClass.lpfnWndProc = windowProcedure;
  m_WndClass.cbClsExtra = 0;
  m_WndClass.cbWndExtra = 0;
  m_WndClass.hInstance = instance;
  m_WndClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(iconId));
  m_WndClass.hIconSm = NULL;
  // With no class cursor the system sets no shape when the mouse enters the window; the program
  // has to set it itself.
  m_WndClass.hCursor = NULL;
  m_WndClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  m_WndClass.lpszMenuName = NULL;
  m_WndClass.lpszClassName = className;
  RegisterClassExA(&m_WndClass);

  m_Create.exStyle = 0;
  m_Create.className = className;
  m_Create.title = title;
  m_Create.style = windowStyle;
  m_Create.x = 0;
  m_Create.y = 0;
  m_Create.width = width;
  m_Create.height = height;
  m_Create.parent = NULL;
  m_Create.menu = NULL;
  m_Create.instance = instance;
  m_Create.param = NULL;
  m_hWnd = CreateWindowExA(m_Create.exStyle, m_Create.className, m_Create.title, m_Create.style, m_Create.x, m_Create.y,
                           m_Create.width, m_Create.height, m_Create.parent, m_Create.menu, m_Create.instance,
                           m_Create.param);
  if (m_hWnd) ShowWindow(m_hWnd, showCommand);
}

CAppWindow::~CAppWindow() {}

CApplication::CApplication(WNDPROC windowProcedure, LPCSTR className, LPCSTR title, HINSTANCE instance, int showCommand,
                           int iconId, int width, int height, DWORD windowStyle)
    : CAppWindow(windowProcedure, className, title, instance, showCommand, iconId, width, height, windowStyle),
      m_pDirectDraw(nullptr) {
  TakeDisplay(width, height);
}

void CApplication::TakeDisplay(int width, int height) {
  if (DirectDrawCreate(NULL, &m_pDirectDraw, NULL) != DD_OK || !m_pDirectDraw) {
    m_pDirectDraw = nullptr;
    WriteLog("DirectDrawCreateEx Failed");
    return;
  }
  // This comes before SetDisplayMode, which needs the exclusive level. From here on a failure
  // keeps m_pDirectDraw, so the destructor still has an object to restore and release.
  if (m_pDirectDraw->SetCooperativeLevel(m_hWnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN) != DD_OK) {
    WriteLog("SetCooperativeLevel Failed");
    return;
  }
  if (m_pDirectDraw->SetDisplayMode(width, height, 32) != DD_OK) {
    WriteLog("SetDisplayMode Failed");
    return;
  }
}

CApplication::~CApplication() {
  if (!m_pDirectDraw) return;
  if (m_pDirectDraw->RestoreDisplayMode() != DD_OK) {
    WriteLog("RestoreDisplayMode Failed");
    return;
  }
  // The last reference goes: anything else is a failure.
  if (m_pDirectDraw->Release() != 0) {
    WriteLog("Release Failed");
    return;
  }
  m_pDirectDraw = nullptr;
}
