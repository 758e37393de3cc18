#include "ui/Printer.h"

#include <cstdint>
#include <cstring>

#include "app/Assert.h"
#include "graphics/AnimView.h"

CPrinter::CPrinter(HWND owner, LPCSTR documentName) {
  memset(&m_pd, 0, sizeof(m_pd));
  memset(&m_di, 0, sizeof(m_di));
  WriteLog("CPrinter::CPrinter: Printer Dialog");

  HDC hdc = GetPrinterDC(owner);
  if (hdc == NULL) {
    WriteLog("CPrinter::CPrinter: Unable to get a printer DC");
    return;
  }

  m_di.cbSize = sizeof(DOCINFOA);
  m_di.lpszDocName = documentName;
  m_di.lpszOutput = NULL;
  m_di.lpszDatatype = NULL;
  m_di.fwType = 0;
  if (StartDocA(hdc, &m_di) <= 0) {
    WriteLog("CPrinter::CPrinter: StartDoc failed");
    DeleteDC(hdc);
    m_pd.hDC = NULL;
    return;
  }
  if (StartPage(hdc) <= 0) {
    WriteLog("CPrinter::CPrinter: StartPage failed");
    // Nothing was drawn: the document is thrown away rather than sent empty.
    AbortDoc(hdc);
    DeleteDC(hdc);
    m_pd.hDC = NULL;
    return;
  }

  // The page with its 2-pixel frame on every side.
  RECT rect;
  g_AnimView.GetRect(&rect);
  rect.right += 4;
  rect.bottom += 4;
  ComputePrintRect(&rect);
  g_AnimView.DrawToPrinter(hdc, rect);

  if (EndPage(hdc) < 1) WriteLog("CPrinter::CPrinter: EndPage failed");
  if (EndDoc(hdc) < 1) WriteLog("CPrinter::CPrinter: EndDoc failed");
  DeleteDC(hdc);
  m_pd.hDC = NULL;
}

CPrinter::~CPrinter() {
  if (m_pd.hDC != NULL) DeleteDC(m_pd.hDC);
  if (m_pd.hDevMode != NULL) GlobalFree(m_pd.hDevMode);
  if (m_pd.hDevNames != NULL) GlobalFree(m_pd.hDevNames);
}

HDC CPrinter::GetPrinterDC(HWND owner) {
  m_pd.lStructSize = sizeof(PRINTDLGA);
  m_pd.hwndOwner = owner;
  m_pd.hDevMode = NULL;
  m_pd.hDevNames = NULL;
  m_pd.hDC = NULL;
  m_pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
  m_pd.nFromPage = 0;
  m_pd.nToPage = 0;
  m_pd.nMinPage = 0;
  m_pd.nMaxPage = 0;
  m_pd.nCopies = 1;
  // Without a default printer there are no blocks: the dialog then opens on its own choice.
  PrintDlgA(&m_pd);

  // The default printer's settings, turned to landscape.
  if (m_pd.hDevMode != NULL) {
    DEVMODEA* mode = static_cast<DEVMODEA*>(GlobalLock(m_pd.hDevMode));
    if (mode != NULL) {
      mode->dmFields |= DM_ORIENTATION;
      mode->dmOrientation = DMORIENT_LANDSCAPE;
      if (m_pd.hDC != NULL) ResetDCA(m_pd.hDC, mode);
      GlobalUnlock(m_pd.hDevMode);
    }
  }
  // The dialog makes a context of its own; the default printer's is not needed any more.
  if (m_pd.hDC != NULL) {
    DeleteDC(m_pd.hDC);
    m_pd.hDC = NULL;
  }

  m_pd.Flags = PD_HIDEPRINTTOFILE | PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION;
  if (!PrintDlgA(&m_pd)) return NULL;
  return m_pd.hDC;
}

void CPrinter::ComputePrintRect(RECT* rect) {
  PlaceOnSheet(rect, GetDeviceCaps(m_pd.hDC, HORZRES), GetDeviceCaps(m_pd.hDC, VERTRES));
}

void CPrinter::PlaceOnSheet(RECT* rect, int sheetWidth, int sheetHeight) {
  const int32_t sourceWidth = rect->right - rect->left;
  const int32_t sourceHeight = rect->bottom - rect->top;
  // Three quarters of the printable width, centred both ways, in the picture's proportions.
  const int32_t width = sheetWidth * 3 / 4;
  const int32_t left = (sheetWidth - width) >> 1;
  const int32_t height =
      sourceWidth > 0 ? static_cast<int32_t>(static_cast<int64_t>(sourceHeight) * width / sourceWidth) : 0;
  const int32_t top = (sheetHeight - height) / 2;
  rect->left = left;
  rect->top = top;
  rect->right = width;
  rect->bottom = height;
}
