/*
 * Registers and creates the page window and passes its messages on. Painting and mouse input go to
 * g_AnimView, while the message that a sticker has stuck goes to PlayingPhase, which lets go of
 * the pressed button. The window procedure keeps no state of its own.
 */
#include "play/ChildWindow.h"

#include <cstring>

#include "app/Assert.h"
#include "app/Cursor.h"
#include "graphics/AnimView.h"
#include "play/PlayingPhase.h"

ChildWindow* g_pPageWindow = nullptr;

ChildWindow::ChildWindow(WNDPROC windowProcedure, LPCSTR className, HINSTANCE instance, int x, int y, int width,
                         int height, HWND parent)
    : m_hWnd(NULL) {
  std::memset(&m_WndClass, 0, sizeof m_WndClass);
  m_WndClass.cbSize = sizeof(WNDCLASSEXA);
  m_WndClass.style = CS_HREDRAW | CS_VREDRAW;
  m_WndClass.lpfnWndProc = windowProcedure;
  m_WndClass.hInstance = instance;
  m_WndClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  m_WndClass.lpszClassName = className;
  RegisterClassExA(&m_WndClass);

  m_Create = {0, className, NULL, WS_CHILD | WS_VISIBLE, x, y, width, height, parent, NULL, instance, NULL};
  m_hWnd = CreateWindowExA(m_Create.exStyle, m_Create.className, m_Create.title, m_Create.style, m_Create.x, m_Create.y,
                           m_Create.width, m_Create.height, m_Create.parent, m_Create.menu, m_Create.instance,
                           m_Create.param);
}

LRESULT CALLBACK PageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Meaningful for the mouse messages only. The macros keep the sign, so a low word of 0xFFFF
  // gives -1, not 65535.
  const int x = GET_X_LPARAM(lParam);
  const int y = GET_Y_LPARAM(lParam);
  const UINT flags = static_cast<UINT>(wParam);
  switch (message) {
    case WM_SIZE:
      // Puts the window back to its fixed place whatever size was asked for. A move to the size it
      // already has sends no new WM_SIZE, so this does not repeat without end.
      MoveWindow(window, PAGE_WINDOW_X, PAGE_WINDOW_Y, PAGE_WINDOW_WIDTH, PAGE_WINDOW_HEIGHT, TRUE);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint marks the area as painted; without it Windows would keep sending WM_PAINT.
      BeginPaint(window, &paint);
      g_AnimView.RedrawAll();
      EndPaint(window, &paint);
      return 0;
    }
    case WM_SETCURSOR:
      // While the cursor is hidden it must not be set, or the arrow would appear over the page.
      if (g_Cursor.GetCursorMode() != CURSOR_HIDDEN) SetCursor(g_Cursor.GetArrow());
      return 0;
    case WM_MOUSEMOVE:
      // Gives the keyboard back to the main window when a button has kept the focus after a click.
      if (GetFocus() != window) SetFocus(GetParent(window));
      g_AnimView.OnMouseMove(window, flags, x, y);
      return 0;
    case WM_LBUTTONDOWN:
      g_AnimView.OnLButtonDown(window, flags, x, y);
      return 0;
    case WM_LBUTTONUP:
      g_AnimView.OnLButtonUp(window, flags, x, y);
      return 0;
    case WM_RBUTTONDOWN:
      g_AnimView.OnRButtonDown(window, flags, x, y);
      return 0;
    case WM_STICKER_STUCK:
      // The page file and the record were written when the sticker stuck.
      PlayingPhase.ReleaseStickerButton();
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}
