/*
 * Checks how CInitialization loads the options file, and what it does when the file is absent,
 * damaged or cannot be written. Constructing it with a directory sets the path and reads the file;
 * if that fails, the setting becomes 1 and the file is written. Path and setting are static, so
 * they outlast the object, and later objects and tests see them.
 */
#include <filesystem>
#include <string>

#include "PersistenceFixture.h"
#include "persistence/Initialization.h"

namespace {

class OptionsTest : public PersistenceTest {
 protected:
  // 20 bytes in all: 4 for the length, 8 for the tag, 4 for the version and 4 for the setting.
  std::string Options(int32_t setting) { return Str("TSYGOPTN") + Long(1280) + Long(setting); }
  const std::string path_ = InBase("options05.dta");
};

TEST_F(OptionsTest, FirstRunWritesTheDefault) {
  std::filesystem::remove(path_);
  CInitialization options(Base());
  // The stored path keeps its backslash, yet the file turns up under the POSIX name in path_.
  EXPECT_EQ(CInitialization::ms_FilePath, Base() + "\\options05.dta");
  EXPECT_EQ(CInitialization::ms_ShowNewStickerHelp, 1);
  EXPECT_EQ(ReadBytes(path_), std::string("\x08\x00\x00\x00TSYGOPTN\x00\x05\x00\x00\x01\x00\x00\x00", 20));
}

TEST_F(OptionsTest, StoredSettingIsTakenAsItIs) {
  // 7 is neither 0 nor 1, so it shows that the value is not reduced to a yes or no.
  WriteBytes(path_, Options(7));
  CInitialization options(Base());
  EXPECT_EQ(CInitialization::ms_ShowNewStickerHelp, 7);
  EXPECT_EQ(ReadBytes(path_), Options(7)) << "a good file is not rewritten";

  CInitialization::ms_ShowNewStickerHelp = 0;
  // An object made without a directory writes to the path set by the one above.
  CInitialization().WriteOptions();
  EXPECT_EQ(ReadBytes(path_), Options(0));
  CInitialization again(Base());
  EXPECT_EQ(CInitialization::ms_ShowNewStickerHelp, 0);
}

// A file that cannot be read is written anew with the help switched on.
TEST_F(OptionsTest, BadFilesAreRewrittenWithTheDefault) {
  // A wrong tag or version logs its own line before the catch line; data that ends too early logs
  // the catch line alone. In the last row the length claims 999 bytes where 8 follow.
  struct Case {
    const char* what;
    std::string bytes;
    std::string logged;  // empty: only the reader's catch is logged
  } cases[] = {
      {"tag differs in its last character", Str("TSYGOPTX") + Long(1280) + Long(0),
       "CInitialization::DeSerialize: file text is wrong"},
      {"version 1281", Str("TSYGOPTN") + Long(1281) + Long(0),
       "CInitialization::DeSerialize: file version number is wrong"},
      {"header without the setting", Str("TSYGOPTN") + Long(1280), ""},
      {"setting cut short", Str("TSYGOPTN") + Long(1280) + std::string(2, '\0'), ""},
      {"empty file", "", ""},
      {"length past the end", Long(999) + "TSYGOPTN", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixture clears the log once per test, not per case.
    std::filesystem::remove(InBase("log.txt"));
    WriteBytes(path_, c.bytes);
    CInitialization options(Base());
    EXPECT_EQ(CInitialization::ms_ShowNewStickerHelp, 1);
    EXPECT_EQ(ReadBytes(path_), Options(1));
    std::vector<std::string> expected;
    if (!c.logged.empty()) expected.push_back(c.logged);
    expected.push_back("CInitialization::ReadOptions: catch(...)");
    EXPECT_EQ(LogLines(), expected);
  }
}

TEST_F(OptionsTest, UnwritableDirectoryKeepsTheSettingForTheRun) {
  const std::string missing = Base() + "\\nodir";
  // Reading fails first, then writing the default fails too. Both are caught inside the
  // constructor, so the setting of 1 still holds.
  CInitialization options(missing);
  EXPECT_EQ(CInitialization::ms_ShowNewStickerHelp, 1);
  EXPECT_EQ(LogLines(),
            (std::vector<std::string>{"CInitialization::ReadOptions: catch(...)",
                                      "Serializer::Serializer: unable to open: " + missing + "\\options05.dta",
                                      "CInitialization::WriteOptions: catch(...)"}));
}

}  // namespace
