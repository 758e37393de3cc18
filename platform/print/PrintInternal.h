// The print part's own pieces: destinations, paper, device modes, PDF pages and their delivery.
// Not part of the system's interface: the program never includes this header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tsy_base.h"
#include "gdi/GdiInternal.h"
#include "tsy_commdlg.h"
#include "tsy_gdi.h"

namespace tsy::print {

// The destination that writes a PDF file instead of printing.
extern const char* const kSaveAsPdf;

// Printer resolution of every printer device context, dots per inch.
constexpr int kDpi = 300;

// A paper size, portrait, in hundredths of a millimetre (as CUPS gives them), with its unprintable margins.
struct Paper {
  std::string name;   // media name as CUPS knows it, such as "iso_a4_210x297mm"
  std::string label;  // what the dialog shows, such as "A4"
  int width = 0;
  int length = 0;
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
};

Paper A4Paper();
Paper LetterPaper();
// Letter where the locale (LC_ALL, LC_PAPER, LANG) is a Letter country, A4 elsewhere.
Paper LocalePaper();
// DMPAPER_* code of a paper by its size, 0 when it has none.
short PaperCode(const Paper& paper);

// Where a page lies in device pixels at kDpi, in its orientation.
struct PageGeometry {
  int paperWidth = 0;  // the whole sheet
  int paperHeight = 0;
  int offsetX = 0;  // top-left of the printable area on the sheet
  int offsetY = 0;
  int width = 0;  // the printable area
  int height = 0;
  double sheetWidthPt = 0;  // the exact sheet in PDF points
  double sheetHeightPt = 0;
};
// Landscape turns the portrait sheet a quarter turn anticlockwise: its top margin becomes the left one.
PageGeometry Geometry(const Paper& paper, bool landscape);
// What GetDeviceCaps answers for a printer device context with this page.
tsy::gdi::DeviceCaps PrinterCaps(const PageGeometry& page);

// One place a page can go.
struct Destination {
  std::string name;  // CUPS queue name, or kSaveAsPdf
  bool isDefault = false;
  bool isPdf = false;
};

// Every CUPS queue (the default one first, then by name) and then kSaveAsPdf. The default is CUPS's default
// queue; with none, kSaveAsPdf. Without a print server the list holds kSaveAsPdf alone.
std::vector<Destination> ListDestinations();
// The papers a destination offers (never empty) and the index of its default one.
std::vector<Paper> DestinationPapers(const std::string& destination, int* defaultIndex);

// What a printer device context prints with.
struct Settings {
  std::string destination;
  Paper paper;
  bool landscape = false;
};

// The device mode (a DEVMODEA) and device names (a DEVNAMES) blocks in movable global memory; null on failure.
HGLOBAL MakeDevMode(const Settings& settings);
HGLOBAL MakeDevNames(const std::string& destination, bool isDefault);
// The device named by a device names block; false when the block is not one.
bool ReadDevNames(HGLOBAL devNames, std::string* device);
// Applies the fields a device mode sets (orientation, paper by form name, code or size) to settings.
// papers are the destination's papers; a size none of them has becomes a paper of its own.
void ApplyDevMode(const DEVMODEA& mode, const std::vector<Paper>& papers, Settings* settings);

// A PDF document built page by page.
class PdfDocument {
 public:
  explicit PdfDocument(const std::string& title);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // Starts a page of the given sheet; drawing is in device pixels from the printable area's top-left and is
  // clipped to that area.
  bool BeginPage(const PageGeometry& page);
  void Fill(const RECT& rect, COLORREF colour);
  // pixels: width x height, 0x00RRGGBB, top-down; smooth scaling unless stretchMode asks for whole pixels.
  void DrawImage(const RECT& dest, int width, int height, const uint32_t* pixels, int stretchMode);
  bool EndPage();
  // Ends the document; false when cairo failed. bytes() then holds the file.
  bool Finish();

  int pages() const { return pages_; }
  const std::string& bytes() const { return bytes_; }

 private:
  struct Cairo;
  std::unique_ptr<Cairo> cairo_;
  std::string bytes_;
  int pages_ = 0;
  bool inPage_ = false;
};

// The folder "Save as PDF" writes into: XDG_DOCUMENTS_DIR (environment, then the user-dirs file) when it is
// a folder, else the home folder.
std::string DocumentsFolder();
// DocumentsFolder()/Tessaly 5, made when missing (a failure is warned; SavePdf then fails).
std::string PdfFolder();
// Writes bytes as folder/Tessaly5-page-N.pdf with the first N from 1 that is not taken; never overwrites.
bool SavePdf(const std::string& folder, const std::string& bytes, std::string* path);
// Writes bytes to exactly this path (DOCINFOA's output file).
bool WriteFile(const std::string& path, const std::string& bytes);
// Sends a PDF to a CUPS queue on the given paper; false with a reason when the server or the queue refuses.
bool SendToQueue(const std::string& queue, const std::string& title, const std::string& bytes, const Paper& paper,
                 int* jobId, std::string* error);

// A printer device context for these settings; null when it cannot be made.
HDC CreatePrinterDC(const Settings& settings);
// The settings of one of our printer device contexts; false for any other handle.
bool PrinterSettings(HDC hdc, Settings* settings);

// The print dialog on the screen: true when the user printed, with *settings the choice. Modal for owner.
// It opens on settings (destination, paper, orientation).
bool RunPrintDialog(HWND owner, const std::vector<Destination>& destinations, Settings* settings);

// One log line of the print part on standard error (what failed and why).
void Warn(const std::string& line);

}  // namespace tsy::print
