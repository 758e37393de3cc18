// Feeds any bytes to the stickers-used record reader, the options reader, or the start-up agreement of
// the record with both page save files.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/Assert.h"
#include "persistence/FileManager.h"
#include "persistence/Initialization.h"
#include "persistence/PageFile.h"
#include "persistence/SaveFailure.h"
#include "persistence/StickersUsed.h"
#include "tsy_test.h"
#include "support/TempDir.h"

namespace {

std::string g_base;

void Setup() {
  // tmpfs when there is one: the agreement syncs every file it writes. The current directory stays
  // (the corpus folders given on the command line may be relative), so the log is off.
  g_base = MakeTempFolder("tsy-fuzz", std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : nullptr);
  if (g_base.empty()) abort();
  CFileManager::ms_BaseDirectory = g_base;
  std::filesystem::create_directory(g_base + "/save005");
  g_nLogging = 0;
  atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(g_base, ignored);
  });
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Check(bool condition) {
  if (!condition) abort();
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// After the start-up agreement: whole files, each sticker on the pages once, and used exactly then.
void CheckBookAgrees() {
  const std::string record = Read(g_base + "/save005/page00.sav");
  Check(record.size() == 918);
  std::vector<int> onPage(NUMBEROFSTICKERGRAPHICS, 0);
  for (const char* name : {"/save005/page11.sav", "/save005/page12.sav"}) {
    const PageFileContent content = ReadPageFile(g_base + name);
    Check(content.state == PageFileState::Read && !content.hasRest);
    for (const PageRecord& r : content.records) {
      Check(r.number >= 0 && r.number < NUMBEROFSTICKERGRAPHICS);
      Check(++onPage[r.number] == 1);
    }
  }
  int left = NUMBEROFSTICKERGRAPHICS;
  for (int i = 0; i < NUMBEROFSTICKERGRAPHICS; ++i) {
    Check(StickersUsed::ms_Entries[i] == onPage[i]);
    Check(record.compare(22 + 4 * i, 4, std::string(onPage[i] ? "\x01\0\0\0" : "\0\0\0\0", 4)) == 0);
    left -= onPage[i];
  }
  Check(StickersUsed::ms_StickersLeft == left);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (Setup(), true);
  (void)ready;
  if (size == 0) return 0;
  const int mode = data[0] % 3;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string record = g_base + "/save005/page00.sav";
  const std::string options = g_base + "/options05.dta";
  StickersUsed* stickersUsed = StickersUsed::Instance();

  if (mode == 1) {
    Write(options, bytes);
    CInitialization initialization(g_base);
    const std::string after = Read(options);
    // Either the file was taken as it is, or it was written anew, whole.
    Check(after == bytes || after.size() == 20);
    Check(after.size() != 20 || after.compare(0, 16, std::string("\x08\0\0\0TSYGOPTN\0\x05\0\0", 16)) == 0);
  } else {
    // Mode 0: the record alone, beside empty pages. Mode 2: two lengths of 16 bits, then the record
    // and page 11 of those lengths, then page 12.
    std::string pages[2] = {std::string("\x08\0\0\0TSYSTK05\0\x05\0\0", 16), ""};
    pages[1] = pages[0];
    if (mode == 2) {
      if (bytes.size() < 4) return 0;
      const size_t recordSize =
          std::min<size_t>(static_cast<uint8_t>(bytes[0]) | static_cast<uint8_t>(bytes[1]) << 8, bytes.size() - 4);
      const size_t pageSize = std::min<size_t>(static_cast<uint8_t>(bytes[2]) | static_cast<uint8_t>(bytes[3]) << 8,
                                               bytes.size() - 4 - recordSize);
      pages[0] = bytes.substr(4 + recordSize, pageSize);
      pages[1] = bytes.substr(4 + recordSize + pageSize);
      bytes = bytes.substr(4, recordSize);
    }
    Write(record, bytes);
    Write(g_base + "/save005/page11.sav", pages[0]);
    Write(g_base + "/save005/page12.sav", pages[1]);
    const bool read = stickersUsed->ReadStickersUsed();
    Check(StickersUsed::ms_Entries.size() == 224);
    CheckBookAgrees();
    // A record taken as it was agreed with the pages already, or only its entries were mended.
    if (read) Check(Read(record).compare(0, 22, bytes, 0, 22) == 0);
  }
  Check(FirstSaveFailure().empty());
  tsy::test::ResetMessageBoxes();
  return 0;
}
