/*
 * Puts a print job behind a printer device context and turns its pages into a PDF. StartDoc opens
 * a PdfDocument, StartPage and EndPage bracket the drawing, and EndDoc finishes the file and
 * delivers it to a given path, the PDF folder or a CUPS queue, while AbortDoc drops it. Calls that
 * do not fit the current state are refused with SP_ERROR or false. Settings are copied into the
 * job, and PrinterSettings reads them back from the handle.
 */
#include <memory>

#include "gdi/GdiInternal.h"
#include "PrintInternal.h"
#include "user/UserInternal.h"
#include "tsy_events.h"
#include "kernel/Trace.h"

namespace tsy::print {

namespace {

// The job behind one printer device context: the pages become a PDF, which EndDoc delivers.
class PrinterJob : public tsy::gdi::PrintJob {
 public:
  explicit PrinterJob(const Settings& settings) : settings_(settings) {}

  const Settings& settings() const { return settings_; }

  int StartDoc(const DOCINFOA& doc) override {
    // One document at a time: EndDoc or AbortDoc has to come before the next.
    if (document_) return SP_ERROR;
    title_ = doc.lpszDocName ? doc.lpszDocName : "";
    output_ = doc.lpszOutput ? doc.lpszOutput : "";
    document_ = std::make_unique<PdfDocument>(title_);
    // Shared by all jobs, so numbers keep rising across device contexts. It is unrelated to the id
    // that SendToQueue gives.
    static int lastJob = 0;
    return ++lastJob;
  }

  int StartPage() override {
    if (!document_ || inPage_) return SP_ERROR;
    // The geometry is worked out anew per page, so a Reset between pages affects the next one.
    if (!document_->BeginPage(Geometry(settings_.paper, settings_.landscape))) return SP_ERROR;
    inPage_ = true;
    return 1;
  }

  int EndPage() override {
    if (!document_ || !inPage_) return SP_ERROR;
    // Cleared before the result is known, so a failed page does not stay open.
    inPage_ = false;
    return document_->EndPage() ? 1 : SP_ERROR;
  }

  int EndDoc() override {
    if (!document_) return SP_ERROR;
    // Moved to a local so that every return below frees the document and leaves the job ready for
    // another StartDoc.
    std::unique_ptr<PdfDocument> document = std::move(document_);
    inPage_ = false;
    if (!document->Finish()) {
      Warn("EndDoc: no page to print or the PDF could not be made");
      return SP_ERROR;
    }
    std::string delivered;
    bool saved = false;
    // A given output path wins over the destination, even when that is a queue.
    if (!output_.empty()) {
      if (!WriteFile(output_, document->bytes())) return SP_ERROR;
      delivered = output_;
    } else if (settings_.destination == kSaveAsPdf) {
      if (!SavePdf(PdfFolder(), document->bytes(), &delivered)) return SP_ERROR;
      saved = true;
    } else {
      int id = 0;
      std::string error;
      if (!SendToQueue(settings_.destination, title_, document->bytes(), settings_.paper, &id, &error)) {
        Warn("EndDoc: " + settings_.destination + ": " + error);
        return SP_ERROR;
      }
      delivered = "cups:" + settings_.destination + "/" + std::to_string(id);
    }
    tsy::ReportEvent("print " + delivered);
    // Where the system's own PDF printer asks for a place, this one tells where the file went.
    if (saved)
      MessageBoxA(tsy::user::MainWindow(), ("The page was saved as " + delivered).c_str(), kSaveAsPdf,
                  MB_OK | MB_ICONINFORMATION);
    return 1;
  }

  int AbortDoc() override {
    if (!document_) return SP_ERROR;
    document_.reset();
    inPage_ = false;
    return 1;
  }

  bool Reset(const DEVMODEA& mode, tsy::gdi::DeviceCaps& caps) override {
    // An open page already has its size and clip, so a change has to wait until it ends.
    if (inPage_) return false;
    Settings next = settings_;
    // Tried first with the present paper alone, so a mode that just turns the page needs no query
    // to the destination.
    ApplyDevMode(mode, {settings_.paper}, &next);
    if (next.paper.name != settings_.paper.name) {
      // Another paper: take its name and margins from what the destination offers.
      int defaultIndex = 0;
      std::vector<Paper> papers = DestinationPapers(settings_.destination, &defaultIndex);
      // Starts again from the old settings, so nothing from the first attempt carries over.
      next = settings_;
      ApplyDevMode(mode, papers, &next);
    }
    settings_ = next;
    // Lets the device context report the new page, for example with width and height changed after
    // a turn to landscape.
    caps = PrinterCaps(Geometry(settings_.paper, settings_.landscape));
    return true;
  }

  bool DrawImage(const RECT& dest, int width, int height, const uint32_t* pixels, int stretchMode) override {
    if (!inPage_) return false;
    document_->DrawImage(dest, width, height, pixels, stretchMode);
    return true;
  }

  bool Fill(const RECT& rect, COLORREF colour) override {
    if (!inPage_) return false;
    document_->Fill(rect, colour);
    return true;
  }

 private:
  Settings settings_;
  std::string title_;
  std::string output_;
  std::unique_ptr<PdfDocument> document_;
  bool inPage_ = false;
};

}  // namespace

HDC CreatePrinterDC(const Settings& settings) {
  auto job = std::make_unique<PrinterJob>(settings);
  // Ownership of the job passes to the device context.
  return tsy::gdi::CreatePrinterDC(PrinterCaps(Geometry(settings.paper, settings.landscape)), std::move(job));
}

bool PrinterSettings(HDC hdc, Settings* settings) {
  // tsy::gdi::PrinterJob is a function here, not the class above. The cast gives null for a null
  // pointer or another kind of job.
  auto* job = dynamic_cast<PrinterJob*>(tsy::gdi::PrinterJob(hdc));
  if (!job) return false;
  *settings = job->settings();
  return true;
}

// The fixed format keeps percent signs in the line from being read as format codes.
void Warn(const std::string& line) { tsy::Trace("print", "%s", line.c_str()); }

}  // namespace tsy::print
