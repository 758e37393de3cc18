// Prints the page shown: the whole print runs in the constructor.
#pragma once

#include "win32.h"

class CPrinter {
 public:
  // Asks for a printer (landscape preselected), prints the framed page centred on the sheet, logs failures.
  CPrinter(HWND owner, LPCSTR documentName);
  virtual ~CPrinter();

  // The printer device context the user chose in the print dialog, or NULL.
  HDC GetPrinterDC(HWND owner);
  // On entry the picture's size {0, 0, width, height}; on return {left, top, width, height} on the sheet.
  void ComputePrintRect(RECT* rect);
  // The placement rule for a printable area of sheetWidth x sheetHeight device pixels.
  static void PlaceOnSheet(RECT* rect, int sheetWidth, int sheetHeight);

 private:
  CPrinter(const CPrinter&);
  CPrinter& operator=(const CPrinter&);

  PRINTDLGA m_pd;
  DOCINFOA m_di;
};
