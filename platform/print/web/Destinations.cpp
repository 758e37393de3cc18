// Where a page goes in the browser: the browser's own print, or a PDF file the browser downloads.
#include "print/PrintInternal.h"

namespace tsy::print {

const char* const kSaveAsPdf = "Save as PDF";
extern const char* const kBrowserPrint;  // also read by Delivery.cpp
const char* const kBrowserPrint = "Print with the browser";

std::vector<Destination> ListDestinations() {
  Destination browser;
  browser.name = kBrowserPrint;
  browser.isDefault = true;
  Destination pdf;
  pdf.name = kSaveAsPdf;
  pdf.isPdf = true;
  return {browser, pdf};
}

std::vector<Paper> DestinationPapers(const std::string&, int* defaultIndex) {
  // The browser's print dialog chooses the printer's paper; the page is made for the locale's.
  Paper a4 = A4Paper();
  Paper letter = LetterPaper();
  std::vector<Paper> papers = {a4, letter};
  for (Paper& paper : papers) paper.left = paper.right = paper.top = paper.bottom = 0;
  *defaultIndex = LocalePaper().name == letter.name ? 1 : 0;
  return papers;
}

}  // namespace tsy::print
