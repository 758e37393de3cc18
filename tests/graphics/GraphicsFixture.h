// A base directory with data005/ and save005/, the log switched on, and small picture files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gdi/GdiInternal.h"
#include "tsy_test.h"
#include "win32.h"
#include "support/TempDir.h"

std::string InBase(const std::string& relative);  // relative with forward slashes

// Log lines without their time prefix; ClearLog forgets them.
std::vector<std::string> LogLines();
void ClearLog();
bool Logged(const std::string& line);

// A bitmap data file with the "T5" signature: bottom-up rows, padded to 4 bytes.
// pixel(x, y) gives the colour value 0x00BBGGRR of the pixel at (x, y) from the top-left.
struct BitmapFile {
  int width = 1;
  int height = 1;
  int bitCount = 24;
  uint32_t compression = 0;
  uint32_t headerSize = 40;
  std::vector<uint32_t> palette;                                          // 0x00RRGGBB entries, written as RGBQUADs
  std::function<uint32_t(int, int)> pixel = [](int, int) { return 0u; };  // 24-bit colour value or index
  std::string signature = "T5";
  std::string Bytes() const;
};

// Writes a 24-bit picture to base + name ("\data005\x.dat" form).
void WritePicture(const std::string& name, int width, int height, std::function<uint32_t(int, int)> pixel);

std::string Long(int32_t value);
std::string Str(const std::string& text);

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};
