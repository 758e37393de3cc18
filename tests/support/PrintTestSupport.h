// Helpers of the printing tests: environment, temporary folders, and PDF files looked at through poppler.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

// Sets an environment variable for a scope.
class ScopedEnv {
 public:
  // The old value is copied before setenv, which may invalidate the pointer getenv returned. had_
  // keeps "was unset" apart from "was set to an empty value", so the destructor can restore
  // either. Nested scopes for one variable must end in reverse order.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (had_) {
      setenv(name_.c_str(), old_.c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  // A copy would restore the variable a second time, possibly in the middle of another scope.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::string old_;
  bool had_ = false;
};

// A folder that cannot be opened gives an empty list, just like an empty folder. The names are
// sorted because readdir promises no order and tests compare whole lists.
inline std::vector<std::string> ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Works on one level only: unlink does not remove subfolders, and rmdir then fails silently on
// what is left. Nested folders have to be removed from the innermost outwards.
inline void RemoveFolder(const std::string& folder) {
  if (folder.empty()) return;
  for (const std::string& name : ListFolder(folder)) unlink((folder + "/" + name).c_str());
  rmdir(folder.c_str());
}

inline bool HaveTool(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Collects standard output only and drops the exit status, so a command that fails or cannot start
// shows up as missing or empty text.
inline std::string RunCommand(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// pdfinfo's "Key: value" lines.
inline std::map<std::string, std::string> PdfInfo(const std::string& file, const std::string& extra = "") {
  std::map<std::string, std::string> info;
  std::istringstream lines(RunCommand("pdfinfo " + extra + " '" + file + "' 2>/dev/null"));
  std::string line;
  while (std::getline(lines, line)) {
    // Splits at the first colon only, so "Title: Mosswick: Printing" gives the key "Title" and the
    // value "Mosswick: Printing".
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    size_t start = line.find_first_not_of(' ', colon + 1);
    info[line.substr(0, colon)] = start == std::string::npos ? "" : line.substr(start);
  }
  return info;
}

// The first page of a PDF rendered by pdftoppm.
struct Raster {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  uint32_t At(int x, int y) const {
    // A point outside the page gives all bits set; Near ignores the top byte, so it compares as
    // white paper.
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFFu;
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
  }
};

inline Raster RenderPdf(const std::string& file, int dpi) {
  Raster raster;
  std::string ppm =
      RunCommand("pdftoppm -r " + std::to_string(dpi) + " -f 1 -l 1 -singlefile '" + file + "' 2>/dev/null");
  std::istringstream in(ppm);
  std::string magic;
  int maxValue = 0;
  in >> magic >> raster.width >> raster.height >> maxValue;
  // Exactly one whitespace byte separates the header from the pixels. Skipping more could swallow
  // pixel bytes that happen to have whitespace values.
  in.get();
  if (magic != "P6" || maxValue != 255 || raster.width <= 0 || raster.height <= 0) return Raster{};
  raster.rgb.resize(static_cast<size_t>(raster.width) * raster.height * 3);
  in.read(reinterpret_cast<char*>(raster.rgb.data()), static_cast<std::streamsize>(raster.rgb.size()));
  // A short read sets the fail state, so a truncated picture comes back as an empty Raster with
  // width 0, as does a failed command.
  if (!in) return Raster{};
  return raster;
}

// Compares the three colour bytes separately, with the tolerance included: 0x40E040 and 0x50E040
// differ by 16 in one channel and match at tolerance 16.
inline bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift <= 16; shift += 8) {
    int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    if (std::abs(ca - cb) > tolerance) return false;
  }
  return true;
}
