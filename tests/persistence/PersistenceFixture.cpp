/*
 * Gives the persistence tests one temporary base directory, plus helpers that build the expected
 * bytes and read the log. A global environment creates the folder before the first test and
 * removes it after the last, so paths from the helpers are good only in between. The fixture
 * resets the log and message boxes for each test, but other files stay from one test to the next.
 */
#include "PersistenceFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "app/Assert.h"
#include "persistence/FileManager.h"
#include "tsy_test.h"
#include "support/TempDir.h"

namespace {

std::string g_base;

class BaseDirectory : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string pattern = MakeTempFolder("tsy-persistence");
    ASSERT_FALSE(pattern.empty());
    // This has to come before InitBaseDirectory, which takes the current directory as the base.
    ASSERT_EQ(chdir(pattern.c_str()), 0);
    CFileManager::InitBaseDirectory();
    g_base = CFileManager::ms_BaseDirectory;  // as the system names it (links resolved)
    std::filesystem::create_directory(g_base + "/save005");
  }
  void TearDown() override {
    // The process leaves the folder before deleting it; if that fails, the folder stays.
    if (chdir("/") == 0) std::filesystem::remove_all(g_base);
  }
};

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new BaseDirectory);

}  // namespace

const std::string& Base() { return g_base; }

std::string InBase(const std::string& relative) { return g_base + "/" + relative; }

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// Lowest byte first: 1280 is 0x500 and becomes 00 05 00 00. The unsigned copy keeps the shifts
// well defined for negative values.
std::string Long(int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                     static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
}

std::string Str(const std::string& text) { return Long(static_cast<int32_t>(text.size())) + text; }

// The header takes 6 + 12 + 4 = 22 bytes, so a record of 224 entries has 22 + 4 * 224 = 918.
std::string StickersRecord(const std::vector<int32_t>& entries) {
  std::string bytes = Str("TV") + Str("TSYSTK05") + Long(1280);
  for (int32_t e : entries) bytes += Long(e);
  return bytes;
}

std::string EmptyPage() { return Str("TSYSTK05") + Long(1280); }

std::string Log() { return ReadBytes(InBase("log.txt")); }

std::vector<std::string> LogLines() {
  std::vector<std::string> lines;
  std::string log = Log();
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    // A last line without a line break still counts. After a final break, start equals the size
    // and the loop ends without adding an empty line.
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(start, end - start);
    // The time prefix ends at the first colon followed by a tab; a line without one is kept whole.
    size_t tab = line.find(":\t");
    lines.push_back(tab == std::string::npos ? line : line.substr(tab + 2));
    start = end + 1;
  }
  return lines;
}

void PersistenceTest::SetUp() {
  g_nLogging = 1;
  std::filesystem::remove(InBase("log.txt"));
  tsy::test::ResetMessageBoxes();
}

void PersistenceTest::TearDown() { g_nLogging = 0; }
