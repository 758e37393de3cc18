// A small program of the layer's own, written as the program is: a full-screen popup with an owner-drawn
// button that opens a dialog from a memory template, a message box on M, clicks marked on the screen,
// single instance and the display taken with DirectDraw.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "win32.h"

namespace {

// Opens a 1024 x 768 popup at the screen origin and pumps messages until WM_QUIT. WinMain first
// looks for a running instance through a named mutex, and one that is there is brought forward
// through the window handle it left in shared memory. MainProc reacts to the messages: a press of
// its button runs ShowDialog, whose DialogProc ends the dialog again, and clicks are kept in
// g_marks for WM_PAINT to draw. The loop reads g_active, which WM_ACTIVATEAPP sets, to choose how
// it idles.
HINSTANCE g_instance;
bool g_active = true;
// Client coordinates of past clicks, kept because WM_PAINT redraws the whole window from them.
std::vector<POINT> g_marks;
HWND g_button;
LPDIRECTDRAW g_dd;

void Fill(HDC dc, RECT r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

INT_PTR CALLBACK DialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      RECT parent, mine;
      GetWindowRect(GetParent(dlg), &parent);
      GetWindowRect(dlg, &mine);
      int w = mine.right - mine.left, h = mine.bottom - mine.top;
      // Dividing the owner's right and bottom edges centres the dialog only because WinMain puts
      // the owner at 0, 0. A dialog 360 wide in an owner 1024 wide lands at x = 332.
      MoveWindow(dlg, (parent.right - w) / 2, (parent.bottom - h) / 2, w, h, FALSE);
      return TRUE;
    }
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(dlg, &r);
      Fill(reinterpret_cast<HDC>(wp), r, RGB(255, 255, 255));
      return TRUE;
    }
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      Fill(item->hDC, item->rcItem, (item->itemState & ODS_SELECTED) ? RGB(128, 64, 0) : RGB(255, 128, 0));
      return FALSE;
    }
    case WM_COMMAND:
      // The whole wp is compared, so this matches only a notification code of 0, which is
      // BN_CLICKED. The template gives its button id 1, the value of IDOK.
      if (wp == IDOK || wp == IDCANCEL) {
        EndDialog(dlg, static_cast<INT_PTR>(wp));
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// A template as the program builds it: WS_POPUP, 180 x 180 units, one owner-drawn "BUTTON" with id 1.
INT_PTR ShowDialog(HWND owner) {
  // The zeroed buffer leaves the position and extended style at 0, and the alignment suits the
  // DWORD fields of the template.
  alignas(4) WORD buffer[256] = {};
  auto* header = reinterpret_cast<DLGTEMPLATE*>(buffer);
  header->style = WS_POPUP;
  header->cdit = 1;
  // Scaling by the base units keeps the size in pixels about the same. With a base of 8 x 16 it
  // gives 180 x 180 units, which is 360 x 360 pixels.
  header->cx = 180 * 8 / LOWORD(GetDialogBaseUnits());
  header->cy = 180 * 16 / HIWORD(GetDialogBaseUnits());
  WORD* p = reinterpret_cast<WORD*>(header + 1);
  *p++ = 0;  // menu
  *p++ = 0;  // class
  *p++ = 0;  // title
  // An item template must start on a DWORD boundary, so the address is rounded up: 22 becomes 24
  // and 24 stays.
  p = reinterpret_cast<WORD*>((reinterpret_cast<uintptr_t>(p) + 3) & ~static_cast<uintptr_t>(3));
  auto* item = reinterpret_cast<DLGITEMTEMPLATE*>(p);
  item->style = WS_CHILD | WS_VISIBLE | BS_OWNERDRAW;
  item->x = 57;
  item->y = 148;
  item->cx = 64;
  item->cy = 25;
  item->id = 1;
  p = reinterpret_cast<WORD*>(item + 1);
  // The class name and then the caption are stored as 16-bit characters, each with its terminating
  // zero, which is copied before the loop ends.
  for (const char* s = "BUTTON";; ++s) {
    *p++ = static_cast<WORD>(*s);
    if (!*s) break;
  }
  for (const char* s = "&OK";; ++s) {
    *p++ = static_cast<WORD>(*s);
    if (!*s) break;
  }
  *p++ = 0;
  return DialogBoxIndirectParamA(g_instance, header, owner, DialogProc, 0);
}

LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      g_button = CreateWindowExA(0, "button", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 100, 100, 200, 60, hwnd,
                                 reinterpret_cast<HMENU>(1), g_instance, nullptr);
      return 0;
    case WM_ERASEBKGND:
      // Claims the background is erased, since WM_PAINT fills the whole window itself.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      Fill(dc, RECT{0, 0, 1024, 768}, RGB(32, 64, 128));
      for (POINT m : g_marks) Fill(dc, RECT{m.x - 5, m.y - 5, m.x + 6, m.y + 6}, RGB(255, 0, 0));
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      Fill(item->hDC, item->rcItem, (item->itemState & ODS_SELECTED) ? RGB(255, 255, 0) : RGB(0, 192, 0));
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == 1) {
        ShowDialog(hwnd);
        // The pressed button had taken the focus. Without this the M and Q keys would go to the
        // button and not here.
        SetFocus(hwnd);
      }
      return 0;
    case WM_LBUTTONDOWN: {
      // The mark is stored before its area is invalidated, so the repaint finds it. Right and
      // bottom edges are exclusive: a click at 100 covers 95 to 105, 11 pixels.
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      g_marks.push_back(p);
      RECT r{p.x - 5, p.y - 5, p.x + 6, p.y + 6};
      InvalidateRect(hwnd, &r, FALSE);
      return 0;
    }
    case WM_KEYDOWN:
      if (wp == 'M') {
        int answer = MessageBoxA(hwnd, "Hello from the demonstration.", "Demo", MB_OKCANCEL | MB_ICONEXCLAMATION);
        HDC dc = GetDC(hwnd);
        // The answer is drawn straight onto the window and not remembered, so the next repaint of
        // that corner wipes it.
        Fill(dc, RECT{0, 0, 20, 20}, answer == IDOK ? RGB(0, 255, 0) : RGB(255, 0, 255));
        ReleaseDC(hwnd, dc);
      } else if (wp == 'Q' || wp == VK_ESCAPE) {
        PostMessageA(hwnd, WM_CLOSE, 0, 0);
      }
      return 0;
    case WM_CHAR:
      return 0;
    case WM_ACTIVATEAPP:
      g_active = wp != 0;
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  g_instance = instance;
  std::string name = "TsyDemo";
  if (const char* suffix = std::getenv("TSY_DEMO_INSTANCE")) name += suffix;
  HANDLE mutex = CreateMutexA(nullptr, TRUE, name.c_str());
  // Must directly follow CreateMutexA, as a later call could replace the error code. The existence
  // of the name marks a running instance, not ownership, so the mutex can be released while its
  // handle stays open.
  bool first = GetLastError() != ERROR_ALREADY_EXISTS;
  if (mutex) ReleaseMutex(mutex);
  // A new mapping is filled with zeros, so a second instance reads a null handle until the first
  // has stored its window.
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4, (name + "-hwnd").c_str());
  auto* shared = mapping ? static_cast<DWORD*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 4)) : nullptr;
  if (!first) {
    HWND other = shared ? reinterpret_cast<HWND>(static_cast<UINT_PTR>(*shared)) : nullptr;
    if (other) {
      if (IsIconic(other)) ShowWindow(other, SW_RESTORE);
      SetForegroundWindow(other);
      EnableWindow(other, TRUE);
    }
    if (mutex) CloseHandle(mutex);
    return 0;
  }
  // A box before any window, as when a data file is missing at start.
  if (std::getenv("TSY_DEMO_EARLY_BOX")) MessageBoxA(nullptr, "Before the window.", "Demo", MB_OK | MB_ICONHAND);
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = MainProc;
  wc.hInstance = instance;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  wc.lpszClassName = "TsyDemoClass";
  RegisterClassExA(&wc);
  HWND hwnd = CreateWindowExA(0, "TsyDemoClass", "Tessaly layer demo", WS_POPUP, 0, 0, 1024, 768, nullptr, nullptr,
                              instance, nullptr);
  if (!hwnd) return 0;
  ShowWindow(hwnd, show);
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  if (shared) *shared = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(hwnd));
  if (!std::getenv("TSY_DEMO_WINDOWED") && DirectDrawCreate(nullptr, &g_dd, nullptr) == DD_OK) {
    // If either step fails the object is released and cleared, and the program goes on in a plain
    // window with nothing to restore at the end.
    if (g_dd->SetCooperativeLevel(hwnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN) != DD_OK ||
        g_dd->SetDisplayMode(1024, 768, 32) != DD_OK) {
      g_dd->Release();
      g_dd = nullptr;
    }
  }
  MSG msg;
  for (;;) {
    // Looking without removing leaves the message for GetMessageA, which then does not block and
    // returns 0 for WM_QUIT.
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!GetMessageA(&msg, nullptr, 0, 0)) break;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    } else if (g_active) {
      Sleep(10);
    } else {
      // While another program is active, the loop sleeps until a message arrives instead of waking
      // every 10 ms.
      WaitMessage();
    }
  }
  if (g_dd) {
    g_dd->RestoreDisplayMode();
    g_dd->Release();
  }
  if (shared) UnmapViewOfFile(shared);
  if (mapping) CloseHandle(mapping);
  if (mutex) CloseHandle(mutex);
  return 0;
}
