/*
 * Tests the log and the failed-check message box. The fixture gives each of its tests an empty
 * current directory, because the log is written to log.txt by relative path, and resets the global
 * switch, time base, recorded boxes and owner. Tests then read back the file or the recorded
 * boxes. The fatal check ends the process, so it is tested in a child process without the fixture.
 */
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "app/Assert.h"
#include "tsy_test.h"
#include "support/TempDir.h"

namespace {

// The switch as the program starts with it (constant-initialized, so read before any test runs).
const int32_t kLoggingAtStart = g_nLogging;

// Compares the value saved at start, since the fixture leaves g_nLogging at 0.
TEST(LogSwitch, StartsAsBuilt) { EXPECT_EQ(kLoggingAtStart, TESSALY_LOG_BUILD ? 1 : 0); }

// Binary mode keeps line ends as written. A missing log reads as an empty string.
std::string ReadLog() {
  std::ifstream in("log.txt", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test runs in its own empty current directory with the log switched on.
class Diagnostics : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = MakeTempFolder("tsy-assert");
    dir_ = pattern;
    // The old directory must be saved before chdir, as TearDown returns to it.
    ASSERT_NE(getcwd(saved_, sizeof saved_), nullptr);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    g_nLogging = 1;
    g_nLogTimeBase = 0;
    tsy::test::ResetMessageBoxes();
    SetAssertOwner(nullptr);
  }
  void TearDown() override {
    g_nLogging = 0;
    g_nLogTimeBase = 0;
    SetAssertOwner(nullptr);
    // Leaves the temporary directory before it is deleted, so the next test does not start in a
    // removed one.
    EXPECT_EQ(chdir(saved_), 0);
    std::filesystem::remove_all(dir_);
  }
  std::string dir_;
  char saved_[4096];
};

class Checked final : public IValid {
 public:
  explicit Checked(bool valid) : valid_(valid) {}
  bool IsValid() const override { return valid_; }

 private:
  bool valid_;
};

TEST_F(Diagnostics, SwitchedOffWritesNothing) {
  g_nLogging = 0;
  // With the log off, WriteLog still reports success.
  EXPECT_EQ(WriteLog("anything %i", 1), 1);
  DoAssert("x", "f.cpp", 1);
  EXPECT_FALSE(std::filesystem::exists("log.txt"));
}

TEST_F(Diagnostics, LinesAppendWithATimePrefix) {
  EXPECT_EQ(WriteLog("first %s %i", "line", 5), 1);
  EXPECT_EQ(WriteLog("%s", ""), 1);
  EXPECT_EQ(WriteLog("third"), 1);
  const std::string log = ReadLog();
  // The stamp has at least five digits, and an empty message still makes a line.
  EXPECT_TRUE(std::regex_match(log, std::regex("[0-9]{5,}:\tfirst line 5\n[0-9]{5,}:\t\n[0-9]{5,}:\tthird\n"))) << log;
}

TEST_F(Diagnostics, TimeStampIsTenthsOfASecondMinusTheBase) {
  const int32_t now = static_cast<int32_t>(timeGetTime()) / 100;
  // A base 7 below now gives stamp 00007, or 00008 if a tenth of a second passes before the write.
  // The second base gives seven digits, which shows that five is a minimum width and not a cut.
  g_nLogTimeBase = now - 7;
  WriteLog("short");
  g_nLogTimeBase = now - 1234567;
  WriteLog("long");
  const std::string log = ReadLog();
  EXPECT_TRUE(std::regex_match(log, std::regex("0000[78]:\tshort\n123456[78]:\tlong\n"))) << log;
}

TEST_F(Diagnostics, UnopenableLogReturnsZero) {
  // A directory of that name makes opening the log fail.
  std::filesystem::create_directory("log.txt");
  EXPECT_EQ(WriteLog("dropped"), 0);
}

// An arbitrary handle that is only passed along and compared.
HWND FakeOwner() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5150)); }

TEST_F(Diagnostics, FailedCheckShowsTheBoxAndLogs) {
  SetAssertOwner(FakeOwner);
  // Beeps are compared as a difference, so those of earlier tests do not count.
  const int beeps = tsy::test::MessageBeeps();
  DoAssert("stickerIndex >= SU_MIN_INDEX", "src/persistence/StickersUsed.cpp", 274);
  ASSERT_EQ(tsy::test::MessageBoxes().size(), 1u);
  const auto& box = tsy::test::MessageBoxes()[0];
  const std::string text =
      "at line 274 in file src/persistence/StickersUsed.cpp: \"stickerIndex >= SU_MIN_INDEX\": OK to continue.";
  EXPECT_EQ(box.text, text);
  EXPECT_EQ(box.caption, "ASSERTION FAILURE: Value tested to 0");
  EXPECT_EQ(box.type, 0x2011u);
  EXPECT_EQ(box.owner, FakeOwner());
  EXPECT_EQ(tsy::test::MessageBeeps(), beeps + 1);
  const std::string log = ReadLog();
  // Each dot of the text becomes [.], since a bare dot would match any character.
  EXPECT_TRUE(
      std::regex_match(log, std::regex("[0-9]{5,}:\tDoAssert:  " + std::regex_replace(text, std::regex("[.]"), "[.]") +
                                       "\n[0-9]{5,}:\tIDOK DoAssert\n")))
      << log;
}

TEST_F(Diagnostics, CancelDestroysTheOwnerWindow) {
  SetAssertOwner(FakeOwner);
  tsy::test::QueueMessageBoxAnswer(IDCANCEL);
  DoAssert("x", "f.cpp", 3);
  const std::string log = ReadLog();
  EXPECT_NE(log.find(":\tIDCANCEL DestroyWindow\n"), std::string::npos) << log;
  EXPECT_LT(log.find("IDCANCEL DestroyWindow"), log.find("IDOK DoAssert")) << "IDOK is logged in every case";
}

TEST_F(Diagnostics, CheckMacrosPassTheirSourceText) {
  Checked good(true), bad(false);
  Checked* stickersUsed = &bad;
  Checked* none = nullptr;
  const int value = 3;
  ASSERT(value == 3);
  ASSERT_VALID(&good);
  ASSERT_TRUE(tsy::test::MessageBoxes().empty());

  ASSERT(value >= 0 && value < 3);
  // Must stay directly below the check it measures.
  const unsigned lineOfCheck = __LINE__ - 1;
  ASSERT_VALID(stickersUsed);
  ASSERT_VALID(&bad);
  // The null test comes first in the macro's condition, so IsValid is not called through the null
  // pointer.
  ASSERT_VALID(none);
  const auto& boxes = tsy::test::MessageBoxes();
  // Stops here on a wrong count, before the boxes are indexed.
  ASSERT_EQ(boxes.size(), 4u);
  // Holds only if the build makes __FILE__ expand to this relative path.
  EXPECT_EQ(boxes[0].text, "at line " + std::to_string(lineOfCheck) +
                               " in file tests/app/AssertTest.cpp: \"value >= 0 && value < 3\": OK to continue.");
  EXPECT_NE(boxes[1].text.find("\"(stickersUsed) != NULL && (stickersUsed)->IsValid()\""), std::string::npos);
  EXPECT_NE(boxes[2].text.find("\"(&bad) != NULL && (&bad)->IsValid()\""), std::string::npos);
  EXPECT_NE(boxes[3].text.find("\"(none) != NULL && (none)->IsValid()\""), std::string::npos);
}

TEST_F(Diagnostics, LongTextIsCutAtTheBuffer) {
  const std::string expression(3000, 'e');
  DoAssert(expression.c_str(), "f.cpp", 1);
  ASSERT_EQ(tsy::test::MessageBoxes().size(), 1u);
  // 1023 characters and the terminator fill 1024 bytes.
  EXPECT_EQ(tsy::test::MessageBoxes()[0].text.size(), 1023u);
}

// Runs at exit in the child process, whose recorded boxes the parent cannot see; EXPECT_EXIT
// matches what is printed to stderr.
void PrintBoxes() {
  for (const auto& box : tsy::test::MessageBoxes()) fprintf(stderr, "box: %s\n", box.text.c_str());
}

TEST(DiagnosticsDeathTest, FatalCheckEndsWithExitCodeOneAfterOk) {
  int object = 0;
  AssertPointer(&object);  // not null: nothing happens
  // GoogleTest runs suites named DeathTest before the others, so no earlier test has left a box.
  EXPECT_TRUE(tsy::test::MessageBoxes().empty());
  // PrintBoxes is registered before the failing check, because the check does not return. The
  // expected text includes the position of that check in Assert.h, so moving it there changes this
  // test.
  EXPECT_EXIT(
      {
        tsy::test::ResetMessageBoxes();
        atexit(PrintBoxes);
        AssertPointer(nullptr);
      },
      ::testing::ExitedWithCode(1), "box: at line 69 in file src/app/Assert.h: \"x\": OK to continue.");
}

}  // namespace
