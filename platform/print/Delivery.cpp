/*
 * Delivers the bytes of a finished PDF in one of three ways: as a new numbered file in a folder,
 * as a named file replaced in one step, or as a job for a CUPS queue. The file routes share
 * WriteAll, report trouble through Warn and remove what they could not complete. The queue route
 * hands its reason back as text instead. PdfFolder finds and makes the folder for saved pages;
 * SavePdf only checks the folder it is given, so the folder has to be made first.
 */
#include <cups/cups.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "CupsDestination.h"
#include "PrintInternal.h"

namespace tsy::print {

namespace {

bool IsFolder(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// HOME wins over the password entry; the result is empty when neither gives a folder.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  if (struct passwd* entry = getpwuid(getuid())) return entry->pw_dir ? entry->pw_dir : "";
  return "";
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" from the user-dirs file.
std::string UserDirsDocuments(const std::string& home) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string file = (config && *config ? std::string(config) : home + "/.config") + "/user-dirs.dirs";
  std::ifstream in(file);
  std::string line;
  // The first line that starts with the key decides. Lines commented out with # do not match,
  // because the key must stand at position 0.
  while (std::getline(in, line)) {
    const std::string key = "XDG_DOCUMENTS_DIR=";
    if (line.compare(0, key.size(), key) != 0) continue;
    std::string value = line.substr(key.size());
    // The quotes go first, so that $HOME is at the start for the next test: "$HOME/Documents" in
    // quotes becomes the home folder followed by /Documents.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
    return value;
  }
  return "";
}

// write may take only part of the bytes, so the loop goes on from where it stopped, and a call
// interrupted by a signal is repeated. Empty input succeeds without writing.
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

// The media option CUPS understands for a paper.
std::string MediaOption(const Paper& paper) {
  // ApplyDevMode gives the "custom_" prefix to sizes it finds in no list. Such a paper of 10000 by
  // 15000 hundredths of a millimetre becomes "Custom.100.00x150.00mm".
  if (paper.name.compare(0, 7, "custom_") != 0) return paper.name;
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "Custom.%.2fx%.2fmm", paper.width / 100.0, paper.length / 100.0);
  return buffer;
}

}  // namespace

// Tries the environment, then the user-dirs file, and passes over a folder that does not exist.
// The home folder is the last resort and is returned unchecked.
std::string DocumentsFolder() {
  std::string home = HomeFolder();
  const char* documents = std::getenv("XDG_DOCUMENTS_DIR");
  if (documents && IsFolder(documents)) return documents;
  std::string configured = UserDirsDocuments(home);
  if (IsFolder(configured)) return configured;
  return home;
}

std::string PdfFolder() {
  const std::string folder = DocumentsFolder() + "/Tessaly 5";
  // EEXIST is the usual case after the first save. The path is returned even when the folder could
  // not be made; SavePdf then refuses it.
  if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
    Warn("Save as PDF: cannot make the folder " + folder + ": " + std::strerror(errno));
  return folder;
}

bool SavePdf(const std::string& folder, const std::string& bytes, std::string* path) {
  if (!IsFolder(folder)) {
    Warn("Save as PDF: no folder \"" + folder + "\"");
    return false;
  }
  for (int n = 1; n < 100000; ++n) {
    std::string candidate = folder + "/Tessaly5-page-" + std::to_string(n) + ".pdf";
    // O_EXCL makes the test for a free name and the creation one step, so an existing page is not
    // overwritten even if two programs save at once. With pages 1 and 2 present, page 3 is made.
    int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      Warn("Save as PDF: cannot create " + candidate + ": " + std::strerror(errno));
      return false;
    }
    bool ok = WriteAll(fd, bytes);
    // close stands first so that it runs even after a failed write; its own failure counts too, as
    // some file systems report write errors only then.
    ok = close(fd) == 0 && ok;
    if (!ok) {
      Warn("Save as PDF: cannot write " + candidate + ": " + std::strerror(errno));
      unlink(candidate.c_str());
      return false;
    }
    *path = candidate;
    return true;
  }
  return false;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  // Written beside the target and renamed, so a failed write leaves the old file alone.
  std::string part = path + ".part";
  // O_TRUNC clears a part file left over from an earlier run.
  int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    Warn("print to file: cannot create " + part + ": " + std::strerror(errno));
    return false;
  }
  bool ok = WriteAll(fd, bytes);
  ok = close(fd) == 0 && ok;
  if (ok) ok = rename(part.c_str(), path.c_str()) == 0;
  if (!ok) {
    Warn("print to file: cannot write " + path + ": " + std::strerror(errno));
    unlink(part.c_str());
  }
  return ok;
}

// On success jobId holds the new job's number; on failure it is 0 and error says why.
bool SendToQueue(const std::string& queue, const std::string& title, const std::string& bytes, const Paper& paper,
                 int* jobId, std::string* error) {
  *jobId = 0;
  OpenDestination open(queue);
  if (!open.dest()) {
    *error = "no such queue (" + std::string(cupsLastErrorString()) + ")";
    return false;
  }
  if (!open.ok()) {
    *error = "cannot reach the queue (" + std::string(cupsLastErrorString()) + ")";
    return false;
  }
  http_t* http = open.http();
  cups_dest_t* dest = open.dest();
  cups_dinfo_t* info = open.info();
  // The page is already in its orientation: no orientation option, so that nothing turns it again.
  cups_option_t* options = nullptr;
  int count = cupsAddOption(CUPS_MEDIA, MediaOption(paper).c_str(), 0, &options);
  int id = 0;
  bool ok = false;
  // The job is created empty and its single document follows, marked as the last. Once the job
  // exists, a failure has to cancel it, or it would stay in the queue without a complete document.
  if (cupsCreateDestJob(http, dest, info, &id, title.c_str(), count, options) != IPP_STATUS_OK || id <= 0) {
    *error = "the queue refused the job (" + std::string(cupsLastErrorString()) + ")";
  } else if (cupsStartDestDocument(http, dest, info, id, title.c_str(), CUPS_FORMAT_PDF, 0, nullptr, 1) !=
             HTTP_STATUS_CONTINUE) {
    *error = "the document was not accepted (" + std::string(cupsLastErrorString()) + ")";
    cupsCancelDestJob(http, dest, id);
  } else {
    // HTTP_STATUS_CONTINUE is the success answer while a document is still being sent.
    bool written = cupsWriteRequestData(http, bytes.data(), bytes.size()) == HTTP_STATUS_CONTINUE;
    // The answer is read even when writing failed.
    bool finished = cupsFinishDestDocument(http, dest, info) == IPP_STATUS_OK;
    if (written && finished) {
      *jobId = id;
      ok = true;
    } else {
      *error = "the document was not accepted (" + std::string(cupsLastErrorString()) + ")";
      cupsCancelDestJob(http, dest, id);
    }
  }
  cupsFreeOptions(count, options);
  return ok;
}

}  // namespace tsy::print
