// The "button" class: push buttons, owner-drawn ones notifying their parent with WM_DRAWITEM.
#include "gdi/GdiInternal.h"
#include "UserState.h"

namespace tsy::user::detail {

// Turns mouse, keyboard and focus messages into a pushed state, drawing and click notifications.
// ButtonProc keeps all of it in the window's ButtonState, made here at first use. Both a mouse
// press and the space bar go through BM_SETSTATE, which redraws on a change, and a completed press
// ends in Notify, which sends WM_COMMAND to the parent. Messages sent out can run code that
// destroys the button, so ButtonProc asks Get(hwnd) again before it goes on.
static ButtonState& StateOf(Window* w) {
  if (!w->button) w->button = std::make_unique<ButtonState>();
  return *w->button;
}

// The button types are numbers in the low style bits, not separate flags, so they are masked and
// compared as a whole.
static bool OwnerDrawn(const Window* w) { return (w->style & BS_TYPEMASK) == BS_OWNERDRAW; }

static UINT ItemState(Window* w) {
  ButtonState& b = StateOf(w);
  UINT state = 0;
  if (b.pushed) state |= ODS_SELECTED;
  if (b.focused) state |= ODS_FOCUS;
  if (w->style & WS_DISABLED) state |= ODS_DISABLED;
  return state;
}

// Paints in layers: face, dark frame, light top line, caption, focus line. A pushed button loses
// the light line and its caption moves one pixel right and down.
static void DrawPlain(Window* w, HDC dc) {
  ButtonState& b = StateOf(w);
  RECT r{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  FillRect(dc, &r, face);
  HBRUSH dark = CreateSolidBrush(RGB(64, 64, 64));
  HBRUSH light = CreateSolidBrush(RGB(255, 255, 255));
  bool def = (w->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  FrameRect(dc, &r, dark);
  if (def) {
    RECT in{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    FrameRect(dc, &in, dark);
  }
  // A line one pixel high, just inside the frame. For a button 100 wide it runs from 1 to 99 at
  // row 1, or from 2 to 98 at row 2 when the default button's second frame takes the space.
  RECT hl{r.left + (def ? 2 : 1), r.top + (def ? 2 : 1), r.right - (def ? 2 : 1), r.top + (def ? 3 : 2)};
  if (!b.pushed) FillRect(dc, &hl, light);
  DeleteObject(dark);
  DeleteObject(light);
  std::string text;
  for (char c : w->text)
    if (c != '&') text += c;
  TextMetrics m = SystemTextMetrics();
  // With a width of 100 and text 40 wide this gives 30, or 31 when pushed.
  int tx = (r.right - TextWidth(text)) / 2 + (b.pushed ? 1 : 0);
  int ty = (r.bottom - m.height) / 2 + (b.pushed ? 1 : 0);
  DrawSystemText(dc, tx, ty, text, (w->style & WS_DISABLED) ? RGB(128, 128, 128) : RGB(0, 0, 0));
  if (b.focused) {
    HBRUSH dots = CreateSolidBrush(RGB(0, 0, 0));
    RECT f{r.left + 4, r.bottom - 5, r.right - 4, r.bottom - 4};
    FillRect(dc, &f, dots);
    DeleteObject(dots);
  }
}

// Draws into the DC of a running paint, or fetches one for an immediate redraw when given is null.
// An owner-drawn button paints nothing itself: the parent does it during the Send, so the
// structure may live on the stack.
static void Draw(Window* w, UINT action, HDC given) {
  Window* parent = w->parent;
  HDC dc = given ? given : GetDC(w->handle);
  if (!dc) return;
  if (OwnerDrawn(w)) {
    if (parent) {
      DRAWITEMSTRUCT dis{ODT_BUTTON,
                         static_cast<UINT>(w->id),
                         0,
                         action,
                         ItemState(w),
                         w->handle,
                         dc,
                         RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top},
                         0};
      Send(parent, WM_DRAWITEM, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&dis));
    }
  } else {
    DrawPlain(w, dc);
  }
  // A DC passed in belongs to the caller, whose EndPaint gives it back.
  if (!given) ReleaseDC(w->handle, dc);
}

static void Notify(Window* w, WORD code) {
  if (!w->parent) return;
  Send(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), code), reinterpret_cast<LPARAM>(w->handle));
}

static bool Inside(Window* w, LPARAM lp) {
  // The signed macros matter: with the mouse captured, positions left of or above the button
  // arrive as negative numbers.
  POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  return PointIn(RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top}, p);
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = Get(hwnd);
  if (!w) return 0;
  ButtonState& b = StateOf(w);
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      // BeginPaint can send WM_ERASEBKGND, and through it a message to the parent, so the button
      // may be gone by now.
      if (dc && Get(hwnd)) Draw(w, ODA_DRAWENTIRE, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH brush = nullptr;
      // The parent may choose the background brush, and a null answer falls back to the button
      // face colour.
      if (w->parent)
        brush = reinterpret_cast<HBRUSH>(Send(w->parent, WM_CTLCOLORBTN, wp, reinterpret_cast<LPARAM>(hwnd)));
      if (!brush) brush = GetSysColorBrush(COLOR_BTNFACE);
      RECT r{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
      FillRect(reinterpret_cast<HDC>(wp), &r, brush);
      return 1;
    }
    case BM_GETSTATE:
      return (b.pushed ? BST_PUSHED : 0) | (b.focused ? BST_FOCUS : 0) | b.check;
    case BM_SETSTATE: {
      bool want = wp != 0;
      // Mouse moves repeat the same state many times, and only a change is drawn.
      if (want == b.pushed) return 0;
      b.pushed = want;
      if (IsVisibleChain(w)) Draw(w, ODA_SELECT, nullptr);
      return 0;
    }
    case BM_GETCHECK:
      return b.check;
    case BM_SETCHECK:
      b.check = static_cast<UINT>(wp) & 3;
      return 0;
    case BM_SETSTYLE:
      // Only the type bits change, so WS_DISABLED and the other styles survive.
      w->style = (w->style & ~BS_TYPEMASK) | (static_cast<DWORD>(wp) & BS_TYPEMASK);
      if (LOWORD(lp)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case BM_CLICK:
      Notify(w, BN_CLICKED);
      return 0;
    case WM_GETDLGCODE:
      if (OwnerDrawn(w)) return DLGC_BUTTON;
      return (w->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON ? DLGC_BUTTON | DLGC_DEFPUSHBUTTON
                                                          : DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case WM_LBUTTONDBLCLK:
      // The class asks for double clicks, so the second press of a quick pair arrives here. An
      // owner-drawn button reports it separately, while others treat it as another press.
      if (OwnerDrawn(w)) {
        Notify(w, BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      // Capture brings the release here even when the mouse has left the button.
      SetCapture(hwnd);
      if (!Get(hwnd)) return 0;
      b.mousePressed = true;
      if (GetFocus() != hwnd) SetFocus(hwnd);
      if (!Get(hwnd)) return 0;
      SendMessageA(hwnd, BM_SETSTATE, TRUE, 0);
      return 0;
    case WM_MOUSEMOVE:
      if (b.mousePressed && GetCapture() == hwnd && (wp & MK_LBUTTON))
        SendMessageA(hwnd, BM_SETSTATE, Inside(w, lp) ? TRUE : FALSE, 0);
      return 0;
    case WM_LBUTTONUP: {
      if (!b.mousePressed) return 0;
      // Cleared before the capture is released, or WM_CAPTURECHANGED would take the finished click
      // for a cancelled one.
      b.mousePressed = false;
      bool inside = Inside(w, lp);
      SendMessageA(hwnd, BM_SETSTATE, FALSE, 0);
      if (!Get(hwnd)) return 0;
      if (GetCapture() == hwnd) ReleaseCapture();
      // The click goes last because the parent may destroy the button in answer to it. A release
      // outside the button sends none.
      if (inside && Get(hwnd)) Notify(w, BN_CLICKED);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Capture lost in the middle of a press cancels it: the button comes up and no click is
      // sent.
      if (b.mousePressed || b.spacePressed) {
        b.mousePressed = false;
        b.spacePressed = false;
        if (b.pushed) SendMessageA(hwnd, BM_SETSTATE, FALSE, 0);
      }
      return 0;
    case WM_KEYDOWN:
      // Bit 30 is set when the key was already down, which keeps auto-repeat from starting the
      // press again.
      if (wp == VK_SPACE && !(lp & (1 << 30)) && !b.spacePressed) {
        SendMessageA(hwnd, BM_SETSTATE, TRUE, 0);
        if (!Get(hwnd)) return 0;
        SetCapture(hwnd);
        b.spacePressed = true;
      }
      return 0;
    case WM_KEYUP:
      if (wp == VK_SPACE && b.spacePressed) {
        b.spacePressed = false;
        SendMessageA(hwnd, BM_SETSTATE, FALSE, 0);
        if (!Get(hwnd)) return 0;
        if (GetCapture() == hwnd) ReleaseCapture();
        if (Get(hwnd)) Notify(w, BN_CLICKED);
      }
      return 0;
    case WM_SETFOCUS:
      b.focused = true;
      if (IsVisibleChain(w)) {
        if (OwnerDrawn(w))
          Draw(w, ODA_FOCUS, nullptr);
        else
          InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_KILLFOCUS:
      b.focused = false;
      if (IsVisibleChain(w) && OwnerDrawn(w)) Draw(w, ODA_FOCUS, nullptr);
      if (!Get(hwnd)) return 0;
      // Giving up the capture brings WM_CAPTURECHANGED, where the unfinished press is cancelled.
      if ((b.mousePressed || b.spacePressed) && GetCapture() == hwnd) ReleaseCapture();
      if (Get(hwnd)) InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_CHAR:
    case WM_SETCURSOR:
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

}  // namespace tsy::user::detail
