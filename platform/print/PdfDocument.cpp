/*
 * Builds a PDF in memory from drawing given in device pixels, using one cairo PDF surface whose
 * output Append collects in bytes_. BeginPage sets the sheet size and the pixel coordinates, Fill
 * and DrawImage draw in them, and EndPage emits the page. Finish has to come last, because cairo
 * completes the file when the surface is finished. A cairo error is remembered in failed, which
 * refuses further pages and makes Finish return false.
 */
#include <cairo-pdf.h>
#include <cairo.h>

#include <cstring>

#include "PrintInternal.h"

namespace tsy::print {

struct PdfDocument::Cairo {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  // Stays set once a step has failed; nothing clears it.
  bool failed = false;
};

namespace {

// At 300 dots per inch this is 0.24, so 2480 pixels become 595.2 points.
constexpr double kPointsPerPixel = 72.0 / kDpi;

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

PdfDocument::PdfDocument(const std::string& title) : cairo_(new Cairo) {
  // The size is set again for every page.
  cairo_->surface = cairo_pdf_surface_create_for_stream(Append, &bytes_, 595.0, 842.0);
  // On failure cairo returns a surface in an error state, not null, so the status has to be asked.
  if (cairo_surface_status(cairo_->surface) != CAIRO_STATUS_SUCCESS) {
    cairo_->failed = true;
    return;
  }
  cairo_pdf_surface_set_metadata(cairo_->surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
  cairo_pdf_surface_set_metadata(cairo_->surface, CAIRO_PDF_METADATA_CREATOR, "Tessaly 5");
}

// Without Finish, destroying the surface can still write through Append; bytes_ is alive while
// this body runs. After Finish both pointers are null.
PdfDocument::~PdfDocument() {
  if (cairo_->cr) cairo_destroy(cairo_->cr);
  if (cairo_->surface) cairo_surface_destroy(cairo_->surface);
}

bool PdfDocument::BeginPage(const PageGeometry& page) {
  if (cairo_->failed || inPage_) return false;
  // The size has to be set before anything is drawn on the page.
  cairo_pdf_surface_set_size(cairo_->surface, page.sheetWidthPt, page.sheetHeightPt);
  if (!cairo_->cr) cairo_->cr = cairo_create(cairo_->surface);
  cairo_t* cr = cairo_->cr;
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_->failed = true;
    return false;
  }
  // Paired with the restore in EndPage, which drops scale, offset and clip so that they do not add
  // up from page to page.
  cairo_save(cr);
  // Scaling comes before the translation so that the offsets count in pixels: an offset of 50
  // moves the origin by 12 points.
  cairo_scale(cr, kPointsPerPixel, kPointsPerPixel);
  cairo_translate(cr, page.offsetX, page.offsetY);
  cairo_rectangle(cr, 0, 0, page.width, page.height);
  cairo_clip(cr);
  inPage_ = true;
  return true;
}

void PdfDocument::Fill(const RECT& rect, COLORREF colour) {
  if (!inPage_) return;
  cairo_t* cr = cairo_->cr;
  cairo_set_source_rgb(cr, GetRValue(colour) / 255.0, GetGValue(colour) / 255.0, GetBValue(colour) / 255.0);
  cairo_rectangle(cr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  cairo_fill(cr);
}

void PdfDocument::DrawImage(const RECT& dest, int width, int height, const uint32_t* pixels, int stretchMode) {
  if (!inPage_ || width <= 0 || height <= 0 || dest.right <= dest.left || dest.bottom <= dest.top) return;
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    cairo_->failed = true;
    return;
  }
  cairo_surface_flush(image);
  unsigned char* data = cairo_image_surface_get_data(image);
  int stride = cairo_image_surface_get_stride(image);
  // Source rows are packed at width * 4 bytes while cairo sets its own stride, so rows are copied
  // one at a time.
  for (int y = 0; y < height; ++y) {
    std::memcpy(data + static_cast<size_t>(y) * stride, pixels + static_cast<size_t>(y) * width,
                static_cast<size_t>(width) * 4);
  }
  cairo_surface_mark_dirty(image);

  cairo_t* cr = cairo_->cr;
  cairo_save(cr);
  cairo_rectangle(cr, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top);
  cairo_clip(cr);
  cairo_translate(cr, dest.left, dest.top);
  // Maps image pixels to the target: 100 pixels across a target 300 wide give a factor of 3. The
  // translation came first, so it is not multiplied.
  cairo_scale(cr, static_cast<double>(dest.right - dest.left) / width,
              static_cast<double>(dest.bottom - dest.top) / height);
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_pattern_t* pattern = cairo_get_source(cr);
  bool wholePixels = stretchMode == COLORONCOLOR || stretchMode == BLACKONWHITE || stretchMode == WHITEONBLACK;
  // The filter belongs to the current source pattern, so it can be set only after the image has
  // become the source.
  cairo_pattern_set_filter(pattern, wholePixels ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(image);
}

bool PdfDocument::EndPage() {
  if (!inPage_) return false;
  inPage_ = false;
  cairo_t* cr = cairo_->cr;
  cairo_restore(cr);
  cairo_show_page(cr);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) cairo_->failed = true;
  // Counts pages that cairo accepted; Finish relies on it.
  if (!cairo_->failed) ++pages_;
  return !cairo_->failed;
}

bool PdfDocument::Finish() {
  if (inPage_) EndPage();
  if (cairo_->cr) {
    // The context holds a reference to the surface, so it is released first.
    cairo_destroy(cairo_->cr);
    cairo_->cr = nullptr;
  }
  if (!cairo_->surface) return false;
  cairo_surface_finish(cairo_->surface);
  if (cairo_surface_status(cairo_->surface) != CAIRO_STATUS_SUCCESS) cairo_->failed = true;
  cairo_surface_destroy(cairo_->surface);
  cairo_->surface = nullptr;
  // A document without a page counts as a failure, even when cairo reports no error.
  return !cairo_->failed && pages_ > 0;
}

}  // namespace tsy::print
