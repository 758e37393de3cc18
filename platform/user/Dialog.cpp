// Modal dialogs from in-memory templates, the dialog keys and the shared modal loop.
#include <cstring>
#include <string>

#include "UserState.h"
#include "tsy_events.h"
#include "kernel/Trace.h"

namespace tsy::user::detail {

namespace {

// Builds a modal dialog from a packed template in memory and runs it until it ends.
// DialogBoxIndirectParamA moves one cursor through the template, creates the dialog and its
// controls, sends WM_INITDIALOG and enters RunModalLoop. The loop offers each fetched message to
// DialogKey before it is translated and dispatched. DefDlgProcA calls the program's procedure
// first and adds the default behaviour. They share the window's DialogState: EndDialog sets its
// result and ended flag, the loop watches the flag, and the window is destroyed after the loop.
const uint8_t* AlignDword(const uint8_t* p, const uint8_t* base) {
  size_t off = static_cast<size_t>(p - base);
  // Rounds the offset from the template's start, not the address: 18 becomes 20, and 20 stays 20.
  return base + ((off + 3) & ~static_cast<size_t>(3));
}

WORD ReadWord(const uint8_t*& p) {
  WORD v;
  std::memcpy(&v, p, 2);
  p += 2;
  return v;
}

// A UTF-16 name or ordinal: 0 = none, 0xFFFF + ordinal, or a zero-terminated string.
struct NameOrId {
  bool isId = false;
  WORD id = 0;
  std::string text;
};

// Leaves p just past the item: 2 bytes for none, 4 for an ordinal, 2n + 2 for a string of n
// characters, since the loop also reads the terminator. Characters from 0x80 up become '?'.
NameOrId ReadName(const uint8_t*& p) {
  NameOrId n;
  WORD first = ReadWord(p);
  if (first == 0) return n;
  if (first == 0xFFFF) {
    n.isId = true;
    n.id = ReadWord(p);
    return n;
  }
  for (WORD c = first; c != 0; c = ReadWord(p)) n.text += c < 0x80 ? static_cast<char>(c) : '?';
  return n;
}

std::string ControlClass(const NameOrId& n) {
  if (!n.isId) return n.text;
  switch (n.id) {
    case 0x0080:
      return "button";
    case 0x0081:
      return "edit";
    case 0x0082:
      return "static";
    default:
      return "";
  }
}

// Multiplies before dividing, so the integer division loses as little as possible: 50 units give
// 50 * 8 / 4 = 100 pixels.
int ToPixelsX(int v) { return v * LOWORD(GetDialogBaseUnits()) / 4; }
int ToPixelsY(int v) { return v * HIWORD(GetDialogBaseUnits()) / 8; }

}  // namespace

// True means the key is used up and the caller must not translate or dispatch it. Keys for windows
// outside the dialog are left alone.
bool DialogKey(Window* dlg, const MSG& msg) {
  if (msg.message != WM_KEYDOWN) return false;
  Window* target = Get(msg.hwnd);
  if (!target) return false;
  if (target != dlg && !IsChild(dlg->handle, target->handle)) return false;
  HWND hdlg = dlg->handle;
  switch (msg.wParam) {
    case VK_ESCAPE: {
      // Without a Cancel control the command is still sent, with a null control handle.
      HWND ctrl = GetDlgItem(hdlg, IDCANCEL);
      SendMessageA(hdlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(ctrl));
      return true;
    }
    case VK_RETURN: {
      WORD id = IDOK;
      // A focused ordinary push button is chosen; owner-drawn buttons never are.
      if (target != dlg && target->button && (target->style & BS_TYPEMASK) <= BS_DEFPUSHBUTTON) {
        id = static_cast<WORD>(target->id);
      } else {
        // The high word tells a real answer from a plain 0; without DC_HASDEFID the id stays IDOK.
        LRESULT def = SendMessageA(hdlg, DM_GETDEFID, 0, 0);
        if (HIWORD(def) == DC_HASDEFID) id = LOWORD(def);
      }
      HWND ctrl = GetDlgItem(hdlg, id);
      // A disabled button cannot be chosen by key, yet the key still counts as handled. If no
      // control has the id, the command goes out anyway.
      if (ctrl && !IsWindowEnabled(ctrl)) {
        MessageBeep(0);
        return true;
      }
      SendMessageA(hdlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(ctrl));
      return true;
    }
    default:
      return false;
  }
}

}  // namespace tsy::user::detail

using namespace tsy::user::detail;

namespace tsy::user {

// Returns false only when WM_QUIT ended the loop. The flag behind done is read before each pass,
// so it must stay valid until the return.
bool RunModalLoop(HWND hwndDialog, HWND owner, const bool* done) {
  Window* ownerWindow = Get(owner);
  HWND top = ownerWindow ? TopLevelOf(ownerWindow)->handle : nullptr;
  bool disabledHere = false;
  // Only an enabled window is disabled and remembered, so one that the caller or an outer dialog
  // disabled stays disabled afterwards.
  if (top && IsWindowEnabled(top)) {
    EnableWindow(top, FALSE);
    disabledHere = true;
  }
  bool shown = !hwndDialog || IsWindowVisible(hwndDialog);
  bool quit = false;
  while (!*done) {
    MSG msg;
    // A dialog still hidden is shown the first time the queue runs empty; the peek removes
    // nothing, so GetMessageA still gets what it found.
    if (!shown && !PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      shown = true;
      if (IsWindow(hwndDialog)) ShowWindow(hwndDialog, SW_SHOWNORMAL);
      continue;
    }
    if (!GetMessageA(&msg, nullptr, 0, 0)) {
      // Posts the quit again with the same code, so the loop outside this one ends too.
      PostQuitMessage(static_cast<int>(msg.wParam));
      quit = true;
      break;
    }
    // Looked up again for each message, because a handler may have destroyed the dialog.
    Window* dlg = Get(hwndDialog);
    if (!(dlg && DialogKey(dlg, msg))) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (hwndDialog && !IsWindow(hwndDialog)) break;
  }
  if (disabledHere && IsWindow(top) && !IsWindowEnabled(top)) EnableWindow(top, TRUE);
  return !quit;
}

}  // namespace tsy::user

LONG WINAPI GetDialogBaseUnits(void) { return MAKELONG(8, 16); }

// The default handling below runs only when there is no procedure or it returned 0.
LRESULT WINAPI DefDlgProcA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = Get(hwnd);
  if (!w) return 0;
  DialogState* d = w->dialog.get();
  if (d && d->proc) {
    // Cleared before the call, so a result left by an earlier message is not returned for this
    // one.
    d->msgResult = 0;
    INT_PTR r = d->proc(hwnd, msg, wp, lp);
    if (!Get(hwnd)) return r;
    switch (msg) {
      case WM_CTLCOLORMSGBOX:
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORLISTBOX:
      case WM_CTLCOLORBTN:
      case WM_CTLCOLORDLG:
      case WM_CTLCOLORSCROLLBAR:
      case WM_CTLCOLORSTATIC:
      case WM_INITDIALOG:
        // For these messages the procedure's return value is the answer itself, such as a brush;
        // for the others it only says "handled" and the answer is msgResult.
        if (r) return r;
        break;
      default:
        if (r) return msg == WM_ERASEBKGND ? TRUE : d->msgResult;
        break;
    }
  }
  switch (msg) {
    case WM_ERASEBKGND: {
      // Sent through the window, so the program's procedure can choose the brush.
      HBRUSH brush = reinterpret_cast<HBRUSH>(SendMessageA(hwnd, WM_CTLCOLORDLG, wp, reinterpret_cast<LPARAM>(hwnd)));
      if (brush) {
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(reinterpret_cast<HDC>(wp), &r, brush);
      }
      return 1;
    }
    case WM_CLOSE:
      // Closing becomes a posted Cancel click; the procedure decides whether the dialog ends.
      PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(hwnd, IDCANCEL)));
      return 0;
    case DM_GETDEFID:
      if (d) return MAKELONG(d->defId, DC_HASDEFID);
      return 0;
    case DM_SETDEFID:
      if (d) d->defId = static_cast<WORD>(wp);
      return TRUE;
    case WM_ACTIVATE:
      if (d && LOWORD(wp) == WA_INACTIVE) {
        HWND f = GetFocus();
        // ActivateWindow and DeactivateApp send this before the focus changes, so GetFocus still
        // names the control to return to.
        if (f && IsChild(hwnd, f)) d->lastFocus = f;
        return 0;
      }
      if (d && d->lastFocus && IsWindow(d->lastFocus) && IsChild(hwnd, d->lastFocus)) {
        SetFocus(d->lastFocus);
        return 0;
      }
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_INITDIALOG:
      return 0;
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

// Returns 0 for an invalid parent and -1 when the dialog cannot be built; otherwise the value
// given to EndDialog.
INT_PTR WINAPI DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA tmpl, HWND parent, DLGPROC proc,
                                       LPARAM param) {
  if (parent && !IsWindow(parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (!tmpl) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  const uint8_t* base = reinterpret_cast<const uint8_t*>(tmpl);
  WORD version, signature;
  std::memcpy(&version, base, 2);
  std::memcpy(&signature, base + 2, 2);
  // In a plain template these two words are the low and high halves of the style.
  if (version == 1 && signature == 0xFFFF) {
    tsy::Trace("user", "DialogBoxIndirectParamA: extended dialog templates are not supported");
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  DLGTEMPLATE header;
  std::memcpy(&header, base, sizeof header);
  const uint8_t* p = base + sizeof(DLGTEMPLATE);
  // The three names follow the header in this order; the menu is unused but must be read to reach
  // the class.
  NameOrId menu = ReadName(p);
  NameOrId cls = ReadName(p);
  NameOrId title = ReadName(p);
  (void)menu;
  // The font size and face name exist only with this style and are skipped to reach the first
  // control.
  if (header.style & DS_SETFONT) {
    p += 2;  // point size
    ReadName(p);
  }
  // Cancel any mouse mode.
  if (HWND cap = GetCapture()) SendMessageA(cap, WM_CANCELMODE, 0, 0);

  POINT origin{0, 0};
  HWND owner = nullptr;
  if (parent) {
    owner = TopLevelOf(Get(parent))->handle;
    if (!(header.style & DS_ABSALIGN)) ClientToScreen(parent, &origin);
  }
  std::string className = cls.isId || cls.text.empty() ? "#32770" : cls.text;
  // The dialog stays hidden until its controls exist and WM_INITDIALOG has run; header.style keeps
  // the visible bit for later.
  DWORD style = header.style & ~WS_VISIBLE & ~WS_CHILD;
  int x = origin.x + ToPixelsX(header.x), y = origin.y + ToPixelsY(header.y);
  HWND dlg = CreateWindowExA(header.dwExtendedStyle, className.c_str(), title.text.c_str(), style, x, y,
                             ToPixelsX(header.cx), ToPixelsY(header.cy), owner, nullptr, instance, nullptr);
  Window* dw = Get(dlg);
  if (!dw) return -1;
  // Attached after creation, so messages sent while the window is being created do not reach proc.
  dw->dialog = std::make_unique<DialogState>();
  dw->dialog->proc = proc;
  dw->dialog->modal = true;
  if (dw->extra.size() < DLGWINDOWEXTRA) dw->extra.resize(DLGWINDOWEXTRA, 0);

  HWND firstTab = nullptr;
  for (WORD i = 0; i < header.cdit; ++i) {
    // The names and data of the item before can end off a 4-byte boundary, so each item is aligned
    // anew.
    p = AlignDword(p, base);
    DLGITEMTEMPLATE item;
    std::memcpy(&item, p, sizeof item);
    p += sizeof(DLGITEMTEMPLATE);
    NameOrId itemClass = ReadName(p);
    NameOrId itemTitle = ReadName(p);
    WORD extra = ReadWord(p);
    p += extra;
    std::string itemClassName = ControlClass(itemClass);
    HWND ctrl =
        CreateWindowExA(item.dwExtendedStyle, itemClassName.c_str(), itemTitle.text.c_str(), item.style | WS_CHILD,
                        ToPixelsX(item.x), ToPixelsY(item.y), ToPixelsX(item.cx), ToPixelsY(item.cy), dlg,
                        reinterpret_cast<HMENU>(static_cast<uintptr_t>(item.id)), instance, nullptr);
    // One failed control gives up the whole dialog, before the owner has been disabled.
    if (!ctrl) {
      tsy::Trace("user", "DialogBoxIndirectParamA: control %u of class \"%s\" cannot be created", item.id,
                 itemClassName.c_str());
      DestroyWindow(dlg);
      return -1;
    }
    if (!firstTab && (item.style & WS_TABSTOP) && !(item.style & WS_DISABLED)) firstTab = ctrl;
    Window* cw = Get(ctrl);
    // The class is checked too, because other classes use the same low style bits for other
    // things. With several default buttons the last one wins.
    if (cw && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && itemClassName == "button") dw->dialog->defId = item.id;
  }
  if (owner && IsWindowEnabled(owner))
    EnableWindow(owner, FALSE);
  else
    owner = nullptr;  // nothing to give back
  // A procedure that returns 0 has set the focus itself. It may also have destroyed the dialog,
  // hence the second test.
  if (SendMessageA(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTab), param) && IsWindow(dlg))
    SetFocus(firstTab ? firstTab : dlg);
  // EndDialog may already have been called during WM_INITDIALOG; then the dialog is never shown
  // and the loop ends at once.
  if (IsWindow(dlg) && (header.style & WS_VISIBLE) && !dw->dialog->ended) ShowWindow(dlg, SW_SHOWNORMAL);
  INT_PTR result = 0;
  if (IsWindow(dlg)) {
    Window* live = Get(dlg);
    const bool* done = &live->dialog->ended;
    tsy::ReportEvent("dialog " + std::to_string(live->rect.right - live->rect.left) + " " +
                     std::to_string(live->rect.bottom - live->rect.top));
    // The flag lives in the window, which outlives the loop (destroyed windows are kept).
    tsy::user::RunModalLoop(dlg, owner ? owner : nullptr, done);
    // A dialog that was ended gives its result; one still alive after a quit gives 0, and one
    // destroyed without EndDialog gives -1.
    result = live->dialog->ended ? live->dialog->result : (IsWindow(dlg) ? 0 : -1);
    if (!live->dialog->ended && !IsWindow(dlg)) result = -1;
  }
  // Covers the exits that bypass EndDialog, which enables the owner itself.
  if (owner && IsWindow(owner) && !IsWindowEnabled(owner)) EnableWindow(owner, TRUE);
  if (IsWindow(dlg)) DestroyWindow(dlg);
  tsy::ReportEvent("dialog-end " + std::to_string(result));
  return result;
}

BOOL WINAPI EndDialog(HWND hwnd, INT_PTR result) {
  Window* w = GetOrError(hwnd);
  if (!w || !w->dialog) return FALSE;
  w->dialog->result = result;
  w->dialog->ended = true;
  // The owner comes back before the dialog goes, so that it is activated.
  Window* owner = Get(w->owner);
  if (owner && (owner->style & WS_DISABLED)) EnableWindow(owner->handle, TRUE);
  ShowWindow(hwnd, SW_HIDE);
  // Makes a waiting GetMessageA return, so RunModalLoop gets to test the flag.
  PostMessageA(nullptr, WM_NULL, 0, 0);
  return TRUE;
}

BOOL WINAPI IsDialogMessageA(HWND hdlg, LPMSG msg) {
  Window* dlg = Get(hdlg);
  if (!dlg || !msg) return FALSE;
  if (DialogKey(dlg, *msg)) return TRUE;
  Window* target = Get(msg->hwnd);
  // Swallows the Return and Escape characters too, for a program that translated the key before
  // asking here.
  if (target && (target == dlg || IsChild(hdlg, msg->hwnd)) && msg->message == WM_CHAR &&
      (msg->wParam == 13 || msg->wParam == 27))
    return TRUE;
  return FALSE;
}
