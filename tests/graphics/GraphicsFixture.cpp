/*
 * Gives the graphics tests a scratch directory, byte builders for pictures and save records, and a
 * way to read the log. Base() creates the directory on first use and everything else resolves
 * against it. SetUp makes it both the working directory and the file manager's base, then removes
 * the old log and clears the recorded message boxes. Only the log is removed between tests, so
 * pictures and saves written by one test are still there for the next in the same process.
 */
#include "GraphicsFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "app/Assert.h"
#include "persistence/FileManager.h"
#include "tsy_test.h"
#include "support/TempDir.h"

namespace {
// One folder per test process, removed when the process ends.
const std::string& Base() {
  // The lambda runs once, on the first call. The string is deliberately never deleted, so the exit
  // handler can still call Base() while the process shuts down.
  static const std::string* base = [] {
    std::string pattern = MakeTempFolder("tessaly-graphics");
    auto* dir = new std::string(pattern);
    std::filesystem::create_directories(*dir + "/data005");
    std::filesystem::create_directories(*dir + "/save005");
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(Base(), ignored);
    });
    return dir;
  }();
  return *base;
}
}  // namespace

std::string InBase(const std::string& relative) { return Base() + "/" + relative; }

std::vector<std::string> LogLines() {
  std::vector<std::string> lines;
  std::istringstream in(ReadBytes(InBase("log.txt")));
  std::string line;
  while (std::getline(in, line)) {
    // Cuts after the first ":\t", so "x:\tabc" gives "abc"; a line without that mark is kept
    // whole.
    size_t tab = line.find(":\t");
    lines.push_back(tab == std::string::npos ? line : line.substr(tab + 2));
  }
  return lines;
}

void ClearLog() { std::filesystem::remove(InBase("log.txt")); }

bool Logged(const std::string& line) {
  for (const std::string& l : LogLines())
    if (l == line) return true;
  return false;
}

std::string Long(int32_t v) {
  std::string s(4, '\0');
  // Lowest byte first. The unsigned cast keeps the shift well defined for negatives: -1 gives four
  // FF bytes, 1280 gives 00 05 00 00.
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  return s;
}

// The length counts no terminator: an eight-character tag takes 12 bytes.
std::string Str(const std::string& text) { return Long(static_cast<int32_t>(text.size())) + text; }

std::string BitmapFile::Bytes() const {
  // Rounds up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, so 3 words or 12 bytes.
  int stride = (width * bitCount + 31) / 32 * 4;
  uint32_t offset = 14 + headerSize + static_cast<uint32_t>(palette.size()) * 4;
  std::string rows;
  for (int y = height - 1; y >= 0; --y) {
    std::string row(stride, '\0');
    for (int x = 0; x < width; ++x) {
      uint32_t v = pixel(x, y);
      if (bitCount == 24) {
        row[x * 3] = static_cast<char>(v >> 16);  // colour value 0x00BBGGRR: blue is stored first
        row[x * 3 + 1] = static_cast<char>(v >> 8);
        row[x * 3 + 2] = static_cast<char>(v);
      } else if (bitCount == 8) {
        row[x] = static_cast<char>(v);
      }
    }
    rows += row;
  }
  std::string header = signature.substr(0, 2);
  header += Long(static_cast<int32_t>(offset + rows.size())) + Long(0) + Long(static_cast<int32_t>(offset));
  std::string info = Long(static_cast<int32_t>(headerSize)) + Long(width) + Long(height);
  info += std::string("\x01\x00", 2) + std::string(1, static_cast<char>(bitCount)) + std::string(1, '\0');
  info += Long(static_cast<int32_t>(compression)) + Long(static_cast<int32_t>(rows.size())) + Long(0) + Long(0) +
          Long(0) + Long(0);
  // The fields above make 40 bytes. Another headerSize cuts or zero-pads them, which keeps the
  // pixel offset computed earlier correct.
  info.resize(headerSize, '\0');
  std::string table;
  for (uint32_t c : palette) table += std::string{char(c), char(c >> 8), char(c >> 16), '\0'};
  return header + info + table + rows;
}

void WritePicture(const std::string& name, int width, int height, std::function<uint32_t(int, int)> pixel) {
  BitmapFile f;
  f.width = width;
  f.height = height;
  f.pixel = std::move(pixel);
  std::string rel = name;
  for (char& c : rel)
    if (c == '\\') c = '/';
  WriteBytes(Base() + rel, f.Bytes());
}

void GraphicsTest::SetUp() {
  ASSERT_EQ(chdir(Base().c_str()), 0);
  CFileManager::ms_BaseDirectory = Base();
  g_nLogging = 1;
  ClearLog();
  tsy::test::ResetMessageBoxes();
}

void GraphicsTest::TearDown() { g_nLogging = 0; }
