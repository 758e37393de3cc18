/*
 * Describes paper sheets and works out how a page lies on them. Sizes and margins are in
 * hundredths of a millimetre, 2540 to the inch. Geometry turns a sheet and its orientation into
 * pixels at kDpi and into PDF points, and PrinterCaps presents that result as the capabilities of
 * a raster printer. LocalePaper supplies the choice between A4 and Letter.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "PrintInternal.h"

namespace tsy::print {

namespace {

// Hundredths of a millimetre to device pixels, rounded.
int ToPixels(int hundredths) { return static_cast<int>((static_cast<long long>(hundredths) * kDpi + 1270) / 2540); }

// Territories that use Letter paper.
bool IsLetterTerritory(const std::string& locale) {
  static const char* const kLetter[] = {"US", "CA", "MX", "PR", "PH", "CL", "CO", "VE",
                                        "CR", "GT", "SV", "NI", "PA", "DO", "BZ"};
  size_t underscore = locale.find('_');
  if (underscore == std::string::npos) return false;
  // "en_US.UTF-8" gives "US"; a locale without an underscore, such as "C", has no territory and
  // counts as not Letter.
  std::string territory = locale.substr(underscore + 1, 2);
  for (const char* code : kLetter) {
    if (territory == code) return true;
  }
  return false;
}

bool Near(int a, int b) { return std::abs(a - b) <= 100; }

}  // namespace

// The margins of 635 are a quarter of an inch.
Paper A4Paper() { return Paper{"iso_a4_210x297mm", "A4", 21000, 29700, 635, 635, 635, 635}; }

Paper LetterPaper() { return Paper{"na_letter_8.5x11in", "US Letter", 21590, 27940, 635, 635, 635, 635}; }

Paper LocalePaper() {
  for (const char* name : {"LC_ALL", "LC_PAPER", "LANG"}) {
    const char* value = std::getenv(name);
    // The first variable that is set and not empty decides alone: LC_ALL=C gives A4 even when LANG
    // is en_US.
    if (value && *value) return IsLetterTerritory(value) ? LetterPaper() : A4Paper();
  }
  return A4Paper();
}

// Goes by size, not by name, with one millimetre of tolerance, and expects the upright sheet:
// 29700 by 21000 is not taken for A4. 0 means no known code.
short PaperCode(const Paper& paper) {
  struct Known {
    short code;
    int width;
    int length;
  };
  static const Known kKnown[] = {{DMPAPER_A4, 21000, 29700},
                                 {DMPAPER_LETTER, 21590, 27940},
                                 {DMPAPER_LEGAL, 21590, 35560},
                                 {DMPAPER_A3, 29700, 42000}};
  for (const Known& known : kKnown) {
    if (Near(paper.width, known.width) && Near(paper.length, known.length)) return known.code;
  }
  return 0;
}

PageGeometry Geometry(const Paper& paper, bool landscape) {
  int width = paper.width;
  int length = paper.length;
  int left = paper.left;
  int right = paper.right;
  int top = paper.top;
  int bottom = paper.bottom;
  if (landscape) {
    std::swap(width, length);
    // A quarter turn anticlockwise: top -> left, right -> top, bottom -> right, left -> bottom.
    int oldLeft = left;
    // Left is saved above because it is overwritten first. Margins left 1, top 2, right 3, bottom
    // 4 become left 2, top 3, right 4, bottom 1.
    left = top;
    top = right;
    right = bottom;
    bottom = oldLeft;
  }
  PageGeometry page;
  page.paperWidth = ToPixels(width);
  page.paperHeight = ToPixels(length);
  page.offsetX = ToPixels(left);
  page.offsetY = ToPixels(top);
  // At least one pixel remains even when the margins take up the whole sheet.
  page.width = std::max(1, ToPixels(width - left - right));
  page.height = std::max(1, ToPixels(length - top - bottom));
  // 72 points to the inch: A4's 21000 gives about 595.28. Points stay unrounded, unlike pixels.
  page.sheetWidthPt = width * 72.0 / 2540.0;
  page.sheetHeightPt = length * 72.0 / 2540.0;
  return page;
}

tsy::gdi::DeviceCaps PrinterCaps(const PageGeometry& page) {
  tsy::gdi::DeviceCaps caps;
  caps.technology = DT_RASPRINTER;
  caps.horzRes = page.width;
  caps.vertRes = page.height;
  // Pixels to whole millimetres, where adding half the divisor rounds to the nearest: 10 * kDpi
  // pixels, or ten inches, give 254.
  caps.horzSize = (page.width * 254 + kDpi * 5) / (kDpi * 10);
  caps.vertSize = (page.height * 254 + kDpi * 5) / (kDpi * 10);
  caps.logPixelsX = kDpi;
  caps.logPixelsY = kDpi;
  caps.bitsPixel = 24;
  caps.planes = 1;
  // The physical size is the whole sheet, while horzRes and vertRes cover only the area inside the
  // margins; the offsets say where that area starts.
  caps.physicalWidth = page.paperWidth;
  caps.physicalHeight = page.paperHeight;
  caps.physicalOffsetX = page.offsetX;
  caps.physicalOffsetY = page.offsetY;
  caps.rasterCaps = RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
  caps.vRefresh = 0;
  return caps;
}

}  // namespace tsy::print
