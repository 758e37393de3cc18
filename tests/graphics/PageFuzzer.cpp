// The page save reader on any bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "graphics/AnimDoc.h"
#include "persistence/FileManager.h"

namespace {
// The fuzzer's folder in the temporary directory, removed when the run ends.
std::string g_base;

void RemoveBase() {
  std::error_code ignored;
  std::filesystem::remove_all(g_base, ignored);
}

std::string Setup() {
  g_base = std::filesystem::temp_directory_path() / ("tessaly-page-fuzz-" + std::to_string(getpid()));
  std::atexit(RemoveBase);
  const std::string& base = g_base;
  std::filesystem::create_directories(base + "/data005");
  // One sticker picture, so that records of sticker 0 give sprites: 2 x 1, 24-bit.
  const unsigned char picture[] = {'T', '5', 62, 0, 0, 0, 0, 0,  0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0,
                                   0,   1,   0,  0, 0, 1, 0, 24, 0, 0, 0,  0, 0, 8, 0,  0, 0, 0, 0, 0, 0,
                                   0,   0,   0,  0, 0, 0, 0, 0,  0, 0, 0,  0, 1, 2, 3,  4, 5, 6, 0, 0};
  FILE* f = std::fopen((base + "/data005/s0101.dat").c_str(), "wb");
  std::fwrite(picture, 1, sizeof picture, f);
  std::fclose(f);
  CFileManager::ms_BaseDirectory = base;
  return base + "/page.sav";
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = Setup();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  static CAnimDoc doc;
  doc.GetSpriteList().DeleteAll();
  doc.ReadSprites(path);
  doc.GetSpriteList().DeleteAll();
  return 0;
}
