// PDF pages written directly: filled rectangles and pictures (run-length encoded), one content
// stream per page. The browser has no cairo; what the printer device context draws needs no more.
#include <cstdio>

#include "print/PrintInternal.h"

namespace tsy::print {

// Holds the PDF while it is built. An object's number is the size of objects right after its
// push_back, and other objects refer to it by that number, so nothing may be erased or reordered.
struct PdfDocument::Cairo {
  std::string title;
  std::vector<std::string> objects;  // object n + 1 at index n, without "n 0 obj"
  std::vector<int> pageObjects;
  // Drawing operators of the open page. They are gathered here because the stream's /Length has to
  // be written before its data.
  std::string content;
  std::vector<int> images;  // image objects of the current page
  PageGeometry page;
};

namespace {

constexpr double kPointsPerPixel = 72.0 / kDpi;

// Fixed notation, since PDF numbers allow no exponent: 0.24 becomes "0.240".
std::string Number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f", v);
  return buffer;
}

// PDF's RunLengthDecode: a length byte n < 128 copies n + 1 bytes, n > 128 repeats one byte 257 - n times.
std::string RunLength(const std::string& in) {
  // "AAAB" gives 254 'A' for the run of three, then 0 'B' for the single byte, then the end marker
  // 128.
  std::string out;
  size_t i = 0;
  while (i < in.size()) {
    size_t run = 1;
    while (i + run < in.size() && run < 128 && in[i + run] == in[i]) ++run;
    if (run > 1) {
      // A run of 2 to 128 gives 255 down to 129, so it never collides with the end marker.
      out += static_cast<char>(257 - run);
      out += in[i];
      i += run;
      continue;
    }
    // Copies single bytes up to the next equal pair, which is left for the repeat branch. The
    // first byte is known to differ from its successor, so at least one byte is taken and the
    // outer loop advances.
    size_t start = i;
    while (i < in.size() && i - start < 128 && !(i + 1 < in.size() && in[i + 1] == in[i])) ++i;
    out += static_cast<char>(i - start - 1);
    out.append(in, start, i - start);
  }
  out += static_cast<char>(128);
  return out;
}

std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

// Reserving both numbers now lets each page name its parent as "2 0 R" before the list of pages is
// known.
PdfDocument::PdfDocument(const std::string& title) : cairo_(new Cairo) {
  cairo_->title = title;
  cairo_->objects.resize(2);  // 1: catalogue, 2: page tree, written by Finish
}

PdfDocument::~PdfDocument() = default;

// Refuses while a page is open and leaves that page as it was. The new page becomes an object only
// in EndPage.
bool PdfDocument::BeginPage(const PageGeometry& page) {
  if (inPage_) return false;
  cairo_->page = page;
  cairo_->content.clear();
  cairo_->images.clear();
  // Device pixels from the printable area's top-left, y downwards.
  cairo_->content += "q " + Number(kPointsPerPixel) + " 0 0 " + Number(-kPointsPerPixel) + " " +
                     Number(page.offsetX * kPointsPerPixel) + " " +
                     Number(page.sheetHeightPt - page.offsetY * kPointsPerPixel) + " cm\n";
  // Clips to the printable area, in pixels because the matrix above is already set. The q opened
  // above stays open until EndPage writes its Q.
  cairo_->content += "0 0 " + std::to_string(page.width) + " " + std::to_string(page.height) + " re W n\n";
  inPage_ = true;
  return true;
}

// Does nothing outside a page. The right and bottom edges are exclusive, and a channel of 51 is
// written as 0.200.
void PdfDocument::Fill(const RECT& rect, COLORREF colour) {
  if (!inPage_) return;
  cairo_->content += Number(GetRValue(colour) / 255.0) + " " + Number(GetGValue(colour) / 255.0) + " " +
                     Number(GetBValue(colour) / 255.0) + " rg " + std::to_string(rect.left) + " " +
                     std::to_string(rect.top) + " " + std::to_string(rect.right - rect.left) + " " +
                     std::to_string(rect.bottom - rect.top) + " re f\n";
}

// Ignores empty pictures and empty or reversed targets. Each call stores its own image object,
// even for pixels drawn before.
void PdfDocument::DrawImage(const RECT& dest, int width, int height, const uint32_t* pixels, int stretchMode) {
  if (!inPage_ || width <= 0 || height <= 0 || dest.right <= dest.left || dest.bottom <= dest.top) return;
  std::string rgb;
  rgb.reserve(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    rgb += static_cast<char>(pixels[i] >> 16 & 0xFF);
    rgb += static_cast<char>(pixels[i] >> 8 & 0xFF);
    rgb += static_cast<char>(pixels[i] & 0xFF);
  }
  std::string data = RunLength(rgb);
  // /Interpolate asks the viewer to smooth a scaled picture; these three modes keep hard pixel
  // edges.
  bool wholePixels = stretchMode == COLORONCOLOR || stretchMode == BLACKONWHITE || stretchMode == WHITEONBLACK;
  cairo_->objects.push_back("<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
                            std::to_string(height) + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Interpolate " +
                            (wholePixels ? "false" : "true") + " /Filter /RunLengthDecode /Length " +
                            std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
  int id = static_cast<int>(cairo_->objects.size());
  cairo_->images.push_back(id);
  // The image space is the unit square, its first row at the top: flip it into the y-down page.
  int w = dest.right - dest.left, h = dest.bottom - dest.top;
  // For a target from (10, 20) to (110, 70) the matrix is "100 0 0 -50 10 70": the picture's top,
  // y = 1, lands on 20 and its bottom, y = 0, on 70.
  cairo_->content += "q " + std::to_string(w) + " 0 0 " + std::to_string(-h) + " " + std::to_string(dest.left) + " " +
                     std::to_string(dest.bottom) + " cm /Im" + std::to_string(id) + " Do Q\n";
}

// Stores the content stream first and the page object second, because the page has to name the
// stream's number. The closing Q is added before the length is measured.
bool PdfDocument::EndPage() {
  if (!inPage_) return false;
  inPage_ = false;
  cairo_->content += "Q\n";
  cairo_->objects.push_back("<< /Length " + std::to_string(cairo_->content.size()) + " >>\nstream\n" + cairo_->content +
                            "endstream");
  int contents = static_cast<int>(cairo_->objects.size());
  std::string xobjects;
  for (int id : cairo_->images) xobjects += "/Im" + std::to_string(id) + " " + std::to_string(id) + " 0 R ";
  const PageGeometry& page = cairo_->page;
  cairo_->objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Number(page.sheetWidthPt) + " " +
                            Number(page.sheetHeightPt) + "] /Resources << /XObject << " + xobjects +
                            ">> >> /Contents " + std::to_string(contents) + " 0 R >>");
  cairo_->pageObjects.push_back(static_cast<int>(cairo_->objects.size()));
  ++pages_;
  return true;
}

// Closes a page still open, and fails if there are no pages. The reserved objects are filled in
// only here, when the page numbers are complete.
bool PdfDocument::Finish() {
  if (inPage_) EndPage();
  if (pages_ == 0) return false;
  std::string kids;
  for (int id : cairo_->pageObjects) kids += std::to_string(id) + " 0 R ";
  cairo_->objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
  cairo_->objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages_) + " >>";
  cairo_->objects.push_back("<< /Title (" + Escaped(cairo_->title) + ") /Creator (Tessaly 5) >>");
  int info = static_cast<int>(cairo_->objects.size());
  bytes_ = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < cairo_->objects.size(); ++i) {
    // The offset is taken before the object is appended, as the cross-reference table must point
    // at its "n 0 obj" line.
    offsets.push_back(bytes_.size());
    bytes_ += std::to_string(i + 1) + " 0 obj\n" + cairo_->objects[i] + "\nendobj\n";
  }
  size_t xref = bytes_.size();
  // The count includes the free entry 0 that the format requires, hence one more than the objects.
  bytes_ += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char line[24];
    // Each entry must be exactly 20 bytes, including the space before the newline, because readers
    // seek to entries by number.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    bytes_ += line;
  }
  bytes_ += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R /Info " + std::to_string(info) +
            " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return true;
}

}  // namespace tsy::print
