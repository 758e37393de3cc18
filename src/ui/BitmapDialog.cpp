/*
 * Builds a dialog template in memory for one of three kinds, runs it modally and paints its
 * background and buttons from bitmap resources. ShowBitmapDialog passes the background name as the
 * init parameter; CommonDialogMessage stores it per kind and draws it on erase, while the
 * procedure of the kind draws the buttons and ends the dialog. InitDialogTables has to run first,
 * or the templates carry no buttons. The names and the module handle are shared state, so two open
 * dialogs of one kind would share a background.
 */
#include "ui/BitmapDialog.h"

#include <cstring>
#include <string>

namespace {

// WS_CHILD is absent here because BuildDialogTemplate adds it to every item.
const DWORD kItemStyle = WS_VISIBLE | BS_OWNERDRAW;

const DialogItemInfo kYesNoItems[] = {
    {19, 144, 64, 25, 1, kItemStyle, L"BUTTON", L"&OK"},
    {98, 144, 64, 25, 2, kItemStyle, L"BUTTON", L"&OK"},
    {0, 0, 0, 0, 0, 0, nullptr, nullptr},
};
const DialogItemInfo kOkItems[] = {
    {57, 148, 64, 25, 1, kItemStyle, L"BUTTON", L"&OK"},
    {0, 0, 0, 0, 0, 0, nullptr, nullptr},
};
const DialogItemInfo kQuitItems[] = {
    {225, 348, 62, 26, 1, kItemStyle, L"BUTTON", L"&OK"},
    {0, 0, 0, 0, 0, 0, nullptr, nullptr},
};

// Sizes assume a base unit of 8 by 16 and are rescaled when a template is built.
DialogKindInfo g_DialogKinds[BD_KINDS] = {
    {WS_POPUP, 0, 0, 180, 180, L"", L"", L"", 0, L"", nullptr},
    {WS_POPUP, 0, 0, 180, 180, L"", L"", L"", 0, L"", nullptr},
    {WS_POPUP, 0, 0, 512, 384, L"", L"", L"", 0, L"", nullptr},
};

// Background names remembered at WM_INITDIALOG, one per kind.
std::string g_Backgrounds[BD_KINDS];

HINSTANCE g_hDialogInstance = NULL;

HINSTANCE DialogInstance() { return g_hDialogInstance; }

// Writes into the fixed template block, never past its end.
class TemplateWriter {
 public:
  explicit TemplateWriter(BYTE* block) : m_pBlock(block), m_nPos(0), m_bOverflow(false) {}

  // Ends even when the block is full: writes are 2 or 4 bytes, so the position stays even, and a
  // misaligned one is at most 4094, where one more word still fits.
  void Align4() {
    while (m_nPos % 4 != 0) Word(0, true);
  }
  void Word(WORD value, bool padding = false) {
    (void)padding;
    Put(&value, sizeof value);
  }
  void Dword(DWORD value) { Put(&value, sizeof value); }
  void Text(const WCHAR* text) {
    // A null text is written as a lone terminator, which keeps the fields after it in order.
    if (text) {
      for (; *text; ++text) Word(static_cast<WORD>(*text));
    }
    Word(0);
  }
  size_t Position() const { return m_nPos; }
  bool Overflow() const { return m_bOverflow; }

 private:
  // A write that does not fit is dropped whole and the position stays put. A later, smaller write
  // may still succeed, so the flag is never cleared and the finished block must be judged by
  // Overflow.
  void Put(const void* data, size_t size) {
    if (m_nPos + size > BD_TEMPLATE_SIZE) {
      m_bOverflow = true;
      return;
    }
    std::memcpy(m_pBlock + m_nPos, data, size);
    m_nPos += size;
  }

  BYTE* m_pBlock;
  size_t m_nPos;
  bool m_bOverflow;
};

// Handles what the three kinds have in common. The caller returns the result at once when handled
// is true and otherwise goes on to its own messages.
INT_PTR CommonDialogMessage(int kind, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  switch (message) {
    case WM_INITDIALOG:
      // The name is copied because the later erase messages do not carry it.
      g_Backgrounds[kind] = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      CentreDialog(dialog, 0);
      return TRUE;
    case WM_ERASEBKGND: {
      POINT origin = {0, 0};
      return DrawDialogBackground(reinterpret_cast<HDC>(wParam), g_Backgrounds[kind].c_str(), origin);
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      // For colour messages a dialog procedure returns the brush itself. The null brush paints
      // nothing, so the picture stays visible behind static text.
      return reinterpret_cast<INT_PTR>(SetTransparentColours(reinterpret_cast<HDC>(wParam)));
    default:
      handled = false;
      return FALSE;
  }
}

}  // namespace

void InitDialogTables() {
  g_DialogKinds[BD_YESNO].items = kYesNoItems;
  g_DialogKinds[BD_OK].items = kOkItems;
  g_DialogKinds[BD_QUIT].items = kQuitItems;
}

const DialogKindInfo& GetDialogKind(int kind) { return g_DialogKinds[kind]; }

// The caller owns the returned block. NULL stands for an unknown kind, a failed allocation or a
// template larger than BD_TEMPLATE_SIZE.
HGLOBAL BuildDialogTemplate(int kind) {
  if (kind < 0 || kind >= BD_KINDS) return NULL;
  const DialogKindInfo& info = g_DialogKinds[kind];
  HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, BD_TEMPLATE_SIZE);
  if (!block) return NULL;
  BYTE* bytes = static_cast<BYTE*>(GlobalLock(block));
  if (!bytes) {
    GlobalFree(block);
    return NULL;
  }

  LONG units = GetDialogBaseUnits();
  LONG baseX = LOWORD(units);
  LONG baseY = HIWORD(units);
  // Keeps the divisions below from dividing by zero.
  if (baseX <= 0) baseX = 8;
  if (baseY <= 0) baseY = 16;
  // A horizontal unit is a quarter of baseX pixels, so this keeps the pixel size constant: 180
  // stays 180 at base 8 (360 pixels) and becomes 144 at base 10 (again 360 pixels).
  auto toX = [baseX](LONG v) { return static_cast<SHORT>(v * 8 / baseX); };
  auto toY = [baseY](LONG v) { return static_cast<SHORT>(v * 16 / baseY); };

  TemplateWriter out(bytes);
  out.Dword(info.style);
  out.Dword(0);
  // The item count sits at byte 8, after two DWORDs. It is not known yet, so a zero holds the
  // place and the loop overwrites it after each item.
  const size_t countAt = out.Position();
  out.Word(0);
  out.Word(static_cast<WORD>(info.x));
  out.Word(static_cast<WORD>(info.y));
  out.Word(static_cast<WORD>(toX(info.width)));
  out.Word(static_cast<WORD>(toY(info.height)));
  out.Text(info.menu);
  out.Text(info.windowClass);
  out.Text(info.title);
  // The template format has the font fields only when this style bit is set; writing them without
  // it would shift the items.
  if (info.style & DS_SETFONT) {
    out.Word(info.pointSize);
    out.Text(info.faceName);
  }

  WORD count = 0;
  for (const DialogItemInfo* item = info.items; item && item->windowClass; ++item) {
    // Each item header must start on a DWORD boundary, and the strings before it can end between
    // two.
    out.Align4();
    out.Dword(item->style | WS_CHILD);
    out.Dword(0);
    out.Word(static_cast<WORD>(toX(item->x)));
    out.Word(static_cast<WORD>(toY(item->y)));
    out.Word(static_cast<WORD>(toX(item->width)));
    out.Word(static_cast<WORD>(toY(item->height)));
    out.Word(static_cast<WORD>(item->id));
    out.Text(item->windowClass);
    out.Text(item->text);
    // Zero bytes of creation data follow the item.
    out.Word(0);
    ++count;
    std::memcpy(bytes + countAt, &count, sizeof count);
  }
  GlobalUnlock(block);
  if (out.Overflow()) {
    GlobalFree(block);
    return NULL;
  }
  return block;
}

INT_PTR ShowBitmapDialog(HWND owner, int kind, DLGPROC proc, LPCSTR background) {
  HGLOBAL block = BuildDialogTemplate(kind);
  if (!block) {
    MessageBoxA(owner, "Insufficient memory.", "Dialog Box Error", MB_OK);
    return 0;
  }
  // Set before the dialog runs, because its erase and draw messages load their bitmaps from this
  // module.
  g_hDialogInstance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(owner, GWLP_HINSTANCE));
  LPCDLGTEMPLATEA dialogTemplate = static_cast<LPCDLGTEMPLATEA>(GlobalLock(block));
  INT_PTR result =
      DialogBoxIndirectParamA(DialogInstance(), dialogTemplate, owner, proc, reinterpret_cast<LPARAM>(background));
  GlobalUnlock(block);
  GlobalFree(block);
  return result;
}

namespace {
// Ends the dialog with the id of a button from 1 to lastId.
INT_PTR EndOnButton(HWND dialog, WPARAM id, WPARAM lastId) {
  // The whole wParam is compared. A click has notification code 0 in the high word, so it equals
  // the plain id; any other notification exceeds lastId and is ignored.
  if (id < 1 || id > lastId) return FALSE;
  EndDialog(dialog, static_cast<INT_PTR>(id));
  return TRUE;
}
}  // namespace

INT_PTR CALLBACK YesNoDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  bool handled;
  INT_PTR result = CommonDialogMessage(BD_YESNO, dialog, message, wParam, lParam, handled);
  if (handled) return result;
  switch (message) {
    case WM_DRAWITEM: {
      const DRAWITEMSTRUCT* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item->CtlID == 1) return DrawBitmapButton(item, "YESButtonDown", "YESButtonUp");
      if (item->CtlID == 2) return DrawBitmapButton(item, "NOButtonDown", "NOButtonUp");
      return FALSE;
    }
    case WM_COMMAND:
      // Id 2 is the second button and also IDCANCEL, which Escape sends.
      return EndOnButton(dialog, wParam, 2);
  }
  return FALSE;
}

INT_PTR CALLBACK OkDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  bool handled;
  INT_PTR result = CommonDialogMessage(BD_OK, dialog, message, wParam, lParam, handled);
  if (handled) return result;
  switch (message) {
    case WM_DRAWITEM:
      return DrawBitmapButton(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), "OKButtonDown", "OKButtonUp");
    case WM_COMMAND:
      // There is only button 1, but accepting 2 lets Escape close the dialog too.
      return EndOnButton(dialog, wParam, 2);
  }
  return FALSE;
}

INT_PTR CALLBACK QuitDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  bool handled;
  INT_PTR result = CommonDialogMessage(BD_QUIT, dialog, message, wParam, lParam, handled);
  if (handled) return result;
  switch (message) {
    case WM_DRAWITEM:
      return DrawBitmapButton(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), "QuitButtonDown", "QuitButtonUp");
    case WM_COMMAND:
      // With 1 as the limit, Escape's id 2 is refused and the dialog stays open.
      return EndOnButton(dialog, wParam, 1);
  }
  return FALSE;
}

namespace {

void BlitBitmap(HDC target, LPCSTR name, int x, int y) {
  HBITMAP bitmap = static_cast<HBITMAP>(LoadImageA(DialogInstance(), name, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
  if (!bitmap) return;
  BITMAP info;
  std::memset(&info, 0, sizeof info);
  GetObjectA(bitmap, sizeof info, &info);
  HDC memory = CreateCompatibleDC(target);
  if (memory) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(target, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    // The bitmap must be out of the context before DeleteObject, which fails on a selected bitmap.
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  DeleteObject(bitmap);
}

}  // namespace

BOOL DrawDialogBackground(HDC dc, LPCSTR bitmapName, POINT point) {
  BlitBitmap(dc, bitmapName, point.x, point.y);
  return TRUE;
}

BOOL DrawBitmapButton(const DRAWITEMSTRUCT* item, LPCSTR downName, LPCSTR upName) {
  if (!item) return FALSE;
  BlitBitmap(item->hDC, (item->itemState & ODS_SELECTED) ? downName : upName, 0, 0);
  return FALSE;
}

void CentreDialog(HWND dialog, int yOffset) {
  // The screen serves as the frame when the dialog has no parent or owner.
  RECT parent = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  HWND parentWindow = GetParent(dialog);
  if (parentWindow) GetWindowRect(parentWindow, &parent);
  RECT own;
  if (!GetWindowRect(dialog, &own)) return;
  LONG width = own.right - own.left;
  LONG height = own.bottom - own.top;
  MoveWindow(dialog, (parent.right - width) / 2, (parent.bottom - height) / 2 + yOffset, width, height, FALSE);
}

HBRUSH SetTransparentColours(HDC dc) {
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}
