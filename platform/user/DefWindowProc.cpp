// The default window procedure.

#include "gdi/GdiInternal.h"
#include "UserState.h"

using namespace tsy::user::detail;

// Gives messages that a window procedure leaves alone their standard effect. Several cases start
// others: Alt+F4 becomes WM_SYSCOMMAND to the top-level window, that becomes WM_CLOSE, and
// WM_CLOSE destroys the window, so a program can step in at each stage. WM_WINDOWPOSCHANGED is
// likewise split into WM_MOVE and WM_SIZE. Messages without a case here return 0, as does a handle
// that Get does not know.
LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = Get(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE:
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH brush = w->cls->background;
      // Without a class brush 0 is returned, which tells the caller that the background was not
      // erased.
      if (!brush) return 0;
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wp), &r, brush);
      return 1;
    }
    case WM_SETCURSOR: {
      Window* p = w->parent;
      // Parents are asked first, and a nonzero answer stops the window from setting its own class
      // cursor.
      if (p && Send(p, WM_SETCURSOR, wp, lp)) return TRUE;
      if (LOWORD(lp) == HTCLIENT && w->cls->cursor) {
        SetCursor(w->cls->cursor);
        return TRUE;
      }
      if (static_cast<short>(LOWORD(lp)) == HTERROR && (HIWORD(lp) == WM_LBUTTONDOWN || HIWORD(lp) == WM_RBUTTONDOWN))
        MessageBeep(0);
      return FALSE;
    }
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_MOUSEACTIVATE:
      return 1;  // MA_ACTIVATE
    case WM_ACTIVATE:
      if (LOWORD(wp) != WA_INACTIVE && !w->minimized) SetFocus(hwnd);
      return 0;
    case WM_NCACTIVATE:
      return TRUE;
    case WM_CANCELMODE:
      if (S().capture == hwnd) ReleaseCapture();
      return 0;
    case WM_WINDOWPOSCHANGED: {
      const WINDOWPOS* pos = reinterpret_cast<const WINDOWPOS*>(lp);
      if (pos && !(pos->flags & SWP_NOMOVE)) Send(w, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
      // The handler of WM_MOVE may have destroyed the window, so it is looked up again before its
      // size is sent.
      if (pos && !(pos->flags & SWP_NOSIZE) && Get(hwnd))
        Send(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->rect.right - w->rect.left, w->rect.bottom - w->rect.top));
      return 0;
    }
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORMSGBOX:
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_SYSCOMMAND:
      // The low four bits of the command are for the system's own use and are masked off: 0xF063
      // still counts as SC_CLOSE, 0xF060.
      if ((wp & 0xFFF0) == SC_CLOSE) Send(w, WM_CLOSE, 0, 0);
      return 0;
    case WM_GETTEXT: {
      if (!lp || !wp) return 0;
      return GetWindowTextA(hwnd, reinterpret_cast<LPSTR>(lp), static_cast<int>(wp));
    }
    case WM_SETTEXT:
      w->text = lp ? reinterpret_cast<const char*>(lp) : "";
      return TRUE;
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_SYSKEYDOWN:
      if (wp == VK_F4 && (S().keyDown[VK_MENU])) Send(TopLevelOf(w), WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    default:
      return 0;
  }
}
