// Where a finished PDF goes in the browser: a download ("Save as PDF"), the browser's print, or a
// file of the page's own file system (a document's output file).
#include <emscripten.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "print/PrintInternal.h"

namespace tsy::print {

extern const char* const kBrowserPrint;

namespace {

// The page's handler (tessaly.js) takes the bytes; false when the page has none.
bool HandToPage(int what, const std::string& name, const std::string& bytes) {
  return MAIN_THREAD_EM_ASM_INT(
             {
               var page = Module["tessalyPage"];
               if (!page || !page.deliverPdf) return 0;
               return page.deliverPdf($0, UTF8ToString($1), HEAPU8.slice($2, $2 + $3)) ? 1 : 0;
             },
             what, name.c_str(), bytes.data(), bytes.size()) != 0;
}

int g_saved = 0;

}  // namespace

// The browser's downloads: it chooses the folder.
std::string DocumentsFolder() { return "Downloads"; }
std::string PdfFolder() { return DocumentsFolder(); }

bool SavePdf(const std::string&, const std::string& bytes, std::string* path) {
  // The browser's downloads never overwrite either: it adds its own number to a taken name.
  std::string name = "Tessaly5-page-" + std::to_string(++g_saved) + ".pdf";
  if (!HandToPage(0, name, bytes)) {
    Warn("Save as PDF: the page cannot take the download");
    return false;
  }
  *path = "Downloads/" + name;
  return true;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    Warn("print to file: cannot create " + path + ": " + std::strerror(errno));
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) Warn("print to file: cannot write " + path);
  return ok;
}

bool SendToQueue(const std::string& queue, const std::string& title, const std::string& bytes, const Paper&, int* jobId,
                 std::string* error) {
  *jobId = 0;
  if (queue != kBrowserPrint) {
    *error = "no such queue";
    return false;
  }
  if (!HandToPage(1, title, bytes)) {
    *error = "the page cannot print";
    return false;
  }
  *jobId = 1;
  return true;
}

}  // namespace tsy::print
