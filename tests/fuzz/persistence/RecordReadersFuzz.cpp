// Feeds any bytes to the stickers-used record reader or the options reader.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "app/Assert.h"
#include "persistence/FileManager.h"
#include "persistence/Initialization.h"
#include "persistence/StickersUsed.h"
#include "play/DeleteAll.h"
#include "tsy_test.h"

namespace {

// Turns each fuzz input into a record file on disk and lets the reader of that record accept or
// replace it. Setup runs once per process and makes the folder that the inputs share; the first
// byte of an input then picks which of two files the rest overwrites. Afterwards the file is read
// back: it must be unchanged, or be a fresh record of the fixed size. A failed check aborts, which
// the fuzzer reports as a crash.
std::string g_base;

void Setup() {
  // tmpfs when there is one: the recovery syncs every file it writes.
  char pattern[64];
  snprintf(pattern, sizeof pattern, "%s/tsy-fuzz-XXXXXX", std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp");
  // mkdtemp fills in the X characters in place, so chdir gets the real folder name from the same
  // buffer.
  if (!mkdtemp(pattern) || chdir(pattern) != 0) abort();
  CFileManager::InitBaseDirectory();
  g_base = CFileManager::ms_BaseDirectory;
  std::filesystem::create_directory(g_base + "/save005");
  LinkPageFileClearing();
  g_nLogging = 1;
  atexit([] {
    // The overload with an error code does not throw when the removal fails, which matters inside
    // an exit handler.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A static local is initialised on the first call only; the comma expression runs Setup and
  // yields true.
  static const bool ready = (Setup(), true);
  (void)ready;
  if (size == 0) return 0;
  // The lowest bit picks the reader and the other bytes are the file, so the single byte 01 means
  // an empty options file.
  const bool options = data[0] & 1;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string path = g_base + (options ? "/options05.dta" : "/save005/page00.sav");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before a reader opens it.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

  if (options) {
    CInitialization initialization(g_base);
    const std::string after = Read(path);
    // Either the file was taken as it is, or it was written anew, whole.
    Check(after == bytes || after.size() == 20);
    // The explicit length 16 keeps the zero bytes in the expected string. The last four of the 20
    // bytes are left unchecked, and an accepted file of 20 bytes must start this way too.
    Check(after.size() != 20 || after.compare(0, 16, std::string("\x08\0\0\0TSYGOPTN\0\x05\0\0", 16)) == 0);
  } else {
    StickersUsed* stickersUsed = StickersUsed::Instance();
    const bool read = stickersUsed->ReadStickersUsed();
    Check(StickersUsed::ms_Entries.size() == 224);
    Check(StickersUsed::ms_StickersLeft >= 0 && StickersUsed::ms_StickersLeft <= 224);
    const std::string after = Read(path);
    if (read) {
      Check(after == bytes);
    } else {
      // Started over: a fresh record and empty pages.
      Check(after.size() == 918 && StickersUsed::ms_StickersLeft == 224);
      Check(Read(g_base + "/save005/page11.sav").size() == 16);
    }
  }
  // Message boxes and the log would otherwise pile up from one input to the next in the same
  // process.
  tsy::test::ResetMessageBoxes();
  std::remove("log.txt");
  return 0;
}
