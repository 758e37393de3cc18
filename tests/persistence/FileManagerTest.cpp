/*
 * Exercises CFileManager on two small files, one of 20 bytes and one empty, and on the directory
 * and path helpers. The constructor's flag chooses mapped (true) or unmapped (false) access, and
 * the two differ in what a read across the end returns. One object can be opened, closed and
 * opened again, with size and position back at 0 after closing. The base directory is a static
 * member shared by the whole test program, so a test that changes it has to restore it.
 */
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "PersistenceFixture.h"
#include "persistence/FileManager.h"

namespace {

class FileManagerTest : public PersistenceTest {
 protected:
  void SetUp() override {
    PersistenceTest::SetUp();
    // The directory may be left from an earlier test, which create_directory accepts. Both files
    // are written again for each test.
    std::filesystem::create_directory(InBase("data005"));
    WriteBytes(InBase("data005/twenty.dat"), "0123456789abcdefghij");
    WriteBytes(InBase("data005/empty.dat"), "");
  }
};

TEST_F(FileManagerTest, MakePathJoinsBaseAndName) {
  const std::string saved = CFileManager::ms_BaseDirectory;
  // The two parts are joined as they are, with no separator added, so the relative name has to
  // bring its own leading backslash. An empty name gives the base alone.
  struct Case {
    std::string base, relative, path;
  } cases[] = {
      {"C:\\Games\\Decor", "\\data005\\s0101.dat", "C:\\Games\\Decor\\data005\\s0101.dat"},
      {"C:\\Games\\Decor", "\\options05.dta", "C:\\Games\\Decor\\options05.dta"},
      {"C:\\Games\\Decor", "", "C:\\Games\\Decor"},
      {"", "\\save005\\page00.sav", "\\save005\\page00.sav"},
  };
  for (const Case& c : cases) {
    CFileManager::ms_BaseDirectory = c.base;
    // Old content shows whether the result replaces the string or is appended to it.
    std::string out = "previous";
    CFileManager::MakePath(out, c.relative);
    EXPECT_EQ(out, c.path);
  }
  CFileManager::ms_BaseDirectory = saved;
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(CFileManager::ms_BaseDirectory, cwd) << "the base directory is the current directory as it is";
}

TEST_F(FileManagerTest, MappedReadsStopAtTheEnd) {
  CFileManager file(true);
  ASSERT_TRUE(file.Open("\\data005\\twenty.dat"));
  EXPECT_EQ(file.GetSize(), 20u);
  char buffer[32] = {};
  // A value no read here can return, so a count that was not filled in would show.
  DWORD read = 99;
  EXPECT_TRUE(file.Read(buffer, 10, &read));
  EXPECT_EQ(read, 10u);
  SetLastError(0);
  // Only 10 of the 14 bytes are left. They are delivered and the position moves to 20, although
  // the result is false, so a caller has to look at the count before dropping the data.
  EXPECT_FALSE(file.Read(buffer, 14, &read)) << "14 bytes asked at position 10 of 20";
  EXPECT_EQ(read, 10u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(std::string(buffer, 10), "abcdefghij");
  EXPECT_EQ(file.GetPosition(), 20u);
  EXPECT_FALSE(file.Read(buffer, 1, &read));
  EXPECT_EQ(read, 0u);
  // A non-zero error is planted to show that closing resets it.
  SetLastError(5);
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(file.GetSize(), 0u);
  EXPECT_EQ(file.GetPosition(), 0u);
  EXPECT_TRUE(file.Close()) << "closing a closed file";

  // Operating systems refuse to map zero bytes, which makes an empty file a special case for
  // mapped access: it opens, but gives no data.
  ASSERT_TRUE(file.Open("\\data005\\empty.dat")) << "an empty file opens";
  read = 99;
  EXPECT_FALSE(file.Read(buffer, 4, &read));
  EXPECT_EQ(read, 0u);
  EXPECT_TRUE(file.Close());

  EXPECT_FALSE(file.Open("\\data005\\missing.dat"));
  EXPECT_TRUE(file.Close());
}

TEST_F(FileManagerTest, UnmappedReadsAndWrites) {
  CFileManager file(false);
  ASSERT_TRUE(file.Open("\\data005\\twenty.dat"));
  char buffer[32] = {};
  DWORD read = 0;
  EXPECT_TRUE(file.Seek(15, 0));
  // Unlike the mapped read, a short read succeeds here: from position 15 of 20, 5 of the 10 bytes
  // arrive and the result is true. Only the next read, which gets nothing, fails.
  EXPECT_TRUE(file.Read(buffer, 10, &read));
  EXPECT_EQ(std::string(buffer, read), "fghij");
  EXPECT_FALSE(file.Read(buffer, 1, &read)) << "at the end";
  EXPECT_EQ(read, 0u);
  EXPECT_TRUE(file.Close());

  CFileManager out(false);
  ASSERT_TRUE(out.OpenForWrite("\\data005\\written.dat"));
  DWORD written = 0;
  EXPECT_TRUE(out.Write("bytes", 5, &written));
  EXPECT_EQ(written, 5u);
  EXPECT_TRUE(out.Close());
  EXPECT_EQ(ReadBytes(InBase("data005/written.dat")), "bytes");
  EXPECT_FALSE(out.Write("x", 1, &written)) << "no file open";
}

TEST_F(FileManagerTest, SeekClampsToTheFile) {
  CFileManager file(true);
  ASSERT_TRUE(file.Open("\\data005\\twenty.dat"));
  // The rows build on each other, as each seek starts from the position the last one left. Origin
  // 2 counts back from the end: offset 4 gives 20 - 4 = 16. Then -30 from 16 would be -14 and
  // stops at 0, and -1 from the end would be 21 and stops at 20. An unknown origin, 3, leaves the
  // position at 7.
  struct Case {
    LONG offset;
    int origin;
    bool result;
    DWORD position;
  } cases[] = {
      {5, 0, true, 5},    {3, 1, true, 8},    {4, 2, true, 16}, {-30, 1, false, 0},
      {99, 0, false, 20}, {-1, 2, false, 20}, {7, 0, true, 7},  {1, 3, false, 7},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(file.Seek(c.offset, c.origin), c.result) << c.offset << " from " << c.origin;
    EXPECT_EQ(file.GetPosition(), c.position) << c.offset << " from " << c.origin;
    if (!c.result && c.origin < 3) {
      EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
  }
  file.Close();
}

TEST_F(FileManagerTest, SaveDirectoryIsMadeOnlyWhenMissing) {
  std::filesystem::remove_all(InBase("made"));
  EXPECT_FALSE(CFileManager::IsDirectory(InBase("made")));
  CFileManager::CheckForAndCreateDirectory(InBase("made"));
  EXPECT_TRUE(CFileManager::IsDirectory(InBase("made")));
  // The file would be lost if the second call made the directory anew.
  WriteBytes(InBase("made/keep.sav"), "kept");
  CFileManager::CheckForAndCreateDirectory(InBase("made"));
  EXPECT_EQ(ReadBytes(InBase("made/keep.sav")), "kept");
  // Both calls are logged, also the one that finds the directory in place.
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"CFileManager::CheckForAndCreateDirectory " + InBase("made"),
                                                  "CFileManager::CheckForAndCreateDirectory " + InBase("made")}));
  EXPECT_FALSE(CFileManager::IsDirectory(InBase("made/keep.sav")));
}

}  // namespace
