/*
 * Puts window procedures in front of four kinds of button and passes most messages on to the
 * procedure each button had before. Subclass saves that old procedure and enters the object in the
 * map of its kind, where the static procedures find it by window handle; Subclass(NULL) or the
 * destructor undoes both. Sticker buttons keep their look in m_nState, sheet buttons report
 * presses through g_Links, and menu and start buttons keep no look of their own.
 */
#include "ui/Subclass.h"

#include <map>

#include "app/Assert.h"
#include "app/Cursor.h"

namespace {

typedef std::map<HWND, SubclassedWindow*> HandleMap;

// Starts with entries that do nothing, so the procedures can call through it without a null check.
SubclassLinks g_Links = kNoSubclassLinks;

// The maps outlive every instance: they are never destroyed.
HandleMap& StickerMap() {
  static HandleMap* map = new HandleMap;
  return *map;
}
HandleMap& SheetMap() {
  static HandleMap* map = new HandleMap;
  return *map;
}
HandleMap& MenuMap() {
  static HandleMap* map = new HandleMap;
  return *map;
}
HandleMap& StartMap() {
  static HandleMap* map = new HandleMap;
  return *map;
}

// Mouse position of a message, unsigned, so that points left of or above count as outside.
bool Inside(LPARAM lParam, unsigned width, unsigned height) {
  // An x of -1 arrives as 65535 and fails the test. Both limits are inclusive: with width 60, x 60
  // is still inside.
  unsigned x = LOWORD(lParam);
  unsigned y = HIWORD(lParam);
  return x <= width && y <= height;
}

void Repaint(HWND window) { InvalidateRect(window, NULL, FALSE); }

LRESULT PassOn(HandleMap& map, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // For an unknown window, operator[] enters a null pointer, which AssertPointer catches before it
  // is used.
  SubclassedWindow* object = map[window];
  AssertPointer(object);
  return object->CallDefault(message, wParam, lParam);
}

}  // namespace

void SetSubclassLinks(const SubclassLinks& links) { g_Links = links; }

SubclassedWindow::SubclassedWindow() : m_nState(0), m_bTracking(0), m_hWnd(NULL), m_pPrevProc(nullptr) {}

SubclassedWindow::~SubclassedWindow() {}

LRESULT SubclassedWindow::CallDefault(UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC previous = m_pPrevProc;
  AssertPointer(reinterpret_cast<const void*>(previous));
  return CallWindowProcA(previous, m_hWnd, message, wParam, lParam);
}

// Attaching overwrites the saved window and procedure, so an object must be detached before it
// takes another window. Detaching needs m_hWnd for both the restore and the map, so it is cleared
// afterwards; a second detach then does nothing.
#define SUBCLASS_IMPL(Class, Proc, Map)                                                                          \
  Class::~Class() { Subclass(NULL); }                                                                            \
  BOOL Class::Subclass(HWND window) {                                                                            \
    if (window) {                                                                                                \
      m_hWnd = window;                                                                                           \
      m_pPrevProc =                                                                                              \
          reinterpret_cast<WNDPROC>(SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc))); \
      Map()[window] = this;                                                                                      \
    } else if (m_hWnd) {                                                                                         \
      SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pPrevProc));                          \
      Map().erase(m_hWnd);                                                                                       \
      m_hWnd = NULL;                                                                                             \
      m_pPrevProc = nullptr;                                                                                     \
    }                                                                                                            \
    return TRUE;                                                                                                 \
  }

SUBCLASS_IMPL(StickerButtonSubclass, StickerButtonProc, StickerMap)
SUBCLASS_IMPL(SheetButtonSubclass, SheetButtonProc, SheetMap)
SUBCLASS_IMPL(MenuButtonSubclass, MenuButtonProc, MenuMap)
SUBCLASS_IMPL(StartButtonSubclass, StartButtonProc, StartMap)

#undef SUBCLASS_IMPL

LRESULT CALLBACK StickerButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETCURSOR) {
    SetCursor(g_Cursor.GetArrow());
    return 0;
  }
  // Claims the background is erased, so the button does not flicker before it is drawn.
  if (message == WM_ERASEBKGND) return 1;
  SubclassedWindow* self = StickerMap()[window];
  AssertPointer(self);
  switch (message) {
    case WM_DRAWITEM:
      g_Links.drawStickerButton(reinterpret_cast<DRAWITEMSTRUCT*>(lParam), static_cast<UINT>(wParam), self->m_nState);
      break;
    case WM_LBUTTONDOWN:
      // Set before CallDefault below, so that a redraw started by the button's own procedure
      // already shows the new state.
      self->m_nState = SBS_PRESSED;
      break;
    case WM_LBUTTONUP:
      // SBS_RELEASED lasts until the next press or until the pointer leaves, since further moves
      // inside change nothing while tracking is on.
      self->m_nState = Inside(lParam, 60, 60) ? SBS_RELEASED : SBS_NORMAL;
      break;
    case WM_MOUSEMOVE:
      if (!Inside(lParam, 60, 60)) {
        // While the button holds the mouse capture, moves outside it still arrive here. The leave
        // is sent by hand to reset the look and the tracking, so dragging back in shows
        // SBS_PRESSED again.
        SendMessageA(window, WM_MOUSELEAVE, 0, 0);
      } else if (!self->m_bTracking) {
        // Reached on the first move after entering; later moves skip the repaint.
        self->m_nState = (wParam & MK_LBUTTON) ? SBS_PRESSED : SBS_HOVER;
        TRACKMOUSEEVENT track;
        track.cbSize = sizeof track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = window;
        track.dwHoverTime = 1;
        // A leave request is used up once WM_MOUSELEAVE is posted, hence the new one per entry.
        // Storing the result means a failed request is tried again on the next move.
        self->m_bTracking = TrackMouseEvent(&track);
        Repaint(window);
      }
      break;
    case WM_MOUSELEAVE:
      self->m_bTracking = 0;
      self->m_nState = SBS_NORMAL;
      Repaint(window);
      break;
  }
  return self->CallDefault(message, wParam, lParam);
}

LRESULT CALLBACK SheetButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETCURSOR) {
    SetCursor(g_Cursor.GetArrow());
    return 0;
  }
  if (message == WM_LBUTTONDOWN) {
    g_Links.setSheetHover(1);
    Repaint(window);
  } else if (message == WM_MOUSEMOVE && (wParam & MK_LBUTTON)) {
    // Dragging off the button with the mouse held clears the flag, and dragging back sets it
    // again.
    g_Links.setSheetHover(Inside(lParam, 60, 65) ? 1 : 0);
    Repaint(window);
  }
  return PassOn(SheetMap(), window, message, wParam, lParam);
}

LRESULT CALLBACK MenuButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETCURSOR) {
    SetCursor(g_Cursor.GetArrow());
    return 0;
  }
  // Repainting on every held move lets the drawn look follow the pointer on and off the button.
  if (message == WM_LBUTTONDOWN || (message == WM_MOUSEMOVE && (wParam & MK_LBUTTON))) Repaint(window);
  return PassOn(MenuMap(), window, message, wParam, lParam);
}

LRESULT CALLBACK StartButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETCURSOR) {
    SetCursor(g_Cursor.GetArrow());
    return 0;
  }
  return PassOn(StartMap(), window, message, wParam, lParam);
}
