/*
 * Checks the fixed name and tile tables, then uses the name tables to build a full data directory
 * and see which missing file the start-up check reports first. The last test clears the two page
 * files and reads them back, also when they cannot be written. The file tests work on disk in the
 * shared base directory, so what one case removes or moves has to be put back before the next one
 * relies on it.
 */
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "PersistenceFixture.h"
#include "persistence/CheckFile.h"
#include "persistence/FileManager.h"
#include "persistence/FileNames.h"
#include "persistence/SpriteSheetInfo.h"
#include "play/DeleteAll.h"
#include "tsy_test.h"

namespace {

TEST(NameTables, StickerNamesFollowSheetAndPlace) {
  // Both numbers in a name count from 1, with 28 stickers to a sheet: index 111 is 3 * 28 + 27, so
  // sheet 4, place 28, which gives "0428"; index 112 starts sheet 5 with "0501".
  struct Case {
    int index;
    const char* button;
    const char* picture;
  } cases[] = {
      {0, "\\data005\\b0101.dat", "\\data005\\s0101.dat"},   {27, "\\data005\\b0128.dat", "\\data005\\s0128.dat"},
      {29, "\\data005\\b0202.dat", "\\data005\\s0202.dat"},  {111, "\\data005\\b0428.dat", "\\data005\\s0428.dat"},
      {112, "\\data005\\b0501.dat", "\\data005\\s0501.dat"}, {223, "\\data005\\b0828.dat", "\\data005\\s0828.dat"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(g_StickerButtonNames[c.index], c.button);
    EXPECT_STREQ(g_StickerPictureNames[c.index], c.picture);
  }
  EXPECT_STREQ(g_PageSaveNames[2], "\\save005\\page00.sav");
  // The command buttons do not follow their file numbers (b0015 comes first, b0002 sixth), so the
  // position in the table is what counts.
  EXPECT_STREQ(g_CommandButtonNames[0], "\\data005\\b0015.dat");
  EXPECT_STREQ(g_CommandButtonNames[5], "\\data005\\b0002.dat");
  EXPECT_STREQ(g_SheetButtonNames[7], "\\data005\\b0011.dat");
}

TEST(Descriptors, TilesOfTheCounterAndThePageMarks) {
  ASSERT_EQ(g_NumbersInfo.count, 225);
  // The number tiles run downwards from 223 at y 0, 24 pixels apart, and 99, 9, 1 and 0 take up no
  // row. So 100 is at row 223 - 100 = 123, 98 at 222 - 98 = 124, and 8 at 221 - 8 = 213. The
  // numbers without a row have y 0.
  struct Row {
    int n, y;
  } rows[] = {{0, 0},         {1, 0},  {2, 24 * 219},   {8, 24 * 213}, {9, 0},  {10, 24 * 212},
              {98, 24 * 124}, {99, 0}, {100, 24 * 123}, {223, 0},      {224, 0}};
  for (const Row& r : rows) {
    const TileRect& t = g_NumbersInfo.tiles[r.n];
    EXPECT_EQ(t.y, r.y) << "tile " << r.n;
    EXPECT_EQ(t.x + t.width + t.height, 54) << "tile " << r.n;
  }
  ASSERT_EQ(g_PageMarksInfo.count, 26);
  EXPECT_EQ(g_PageMarksInfo.tiles[24].y, 1000);
  EXPECT_EQ(g_PageMarksInfo.tiles[25].width + g_PageMarksInfo.tiles[25].height, 0);
  EXPECT_EQ(g_CounterLabelsInfo.tiles[4].y, 96);
  EXPECT_STREQ(g_VerticalStripsInfo.name, "\\data005\\m0003.dat");
  EXPECT_EQ(g_VerticalStripsInfo.tiles[1].x, 90);
  EXPECT_EQ(g_StickerButtonTiles[4].x, 240);
}

// A data directory with every file the start-up check looks for.
class MissingFileCheck : public PersistenceTest {
 protected:
  void SetUp() override {
    PersistenceTest::SetUp();
    root_ = InBase("install");
    // The folder lies on disk and outlives the fixture object, so it is emptied before the files
    // are laid out.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ + "/data005");
    // Only the pictures of the first four sheets (4 * 28 = 112) are laid out, but the buttons of
    // all 224 stickers. A check that asked for "s0501.dat", index 112, would fail in the very
    // first case.
    std::vector<const char*> names(g_StickerPictureNames, g_StickerPictureNames + 112);
    names.insert(names.end(), g_PageBackgroundNames, g_PageBackgroundNames + 2);
    names.insert(names.end(), g_CommandButtonNames, g_CommandButtonNames + 6);
    names.insert(names.end(), g_SheetButtonNames, g_SheetButtonNames + 8);
    names.insert(names.end(), g_StickerButtonNames, g_StickerButtonNames + 224);
    for (const char* name :
         {"\\data005\\m0006.dat", "\\data005\\m0003.dat", "\\data005\\m0005.dat", "\\data005\\m0001.dat",
          "\\data005\\b0017.dat", "\\data005\\m0002.dat", "\\data005\\b0013.dat"})
      names.push_back(name);
    for (const char* name : names) WriteBytes(Posix(name), "x");
  }
  // The tables use backslashes, while the test itself reaches the files through POSIX paths under
  // root_.
  std::string Posix(std::string name) {
    for (char& c : name)
      if (c == '\\') c = '/';
    return root_ + name;
  }
  std::string root_;
};

TEST_F(MissingFileCheck, ReportsTheFirstMissingFileInCheckOrder) {
  // Where two required files are gone, the one reported shows which is looked for first: s0101
  // before b0101, b0004 before b0828, m0001 before b0017, m0002 before b0013. The last row removes
  // b0013 alone to show that it is looked for at all.
  struct Case {
    std::vector<std::string> removed;
    std::string reported;  // empty: nothing missing
  } cases[] = {
      {{}, ""},
      {{"\\data005\\b0019.dat", "\\data005\\b0020.dat", "\\data005\\s0501.dat"}, ""},
      {{"\\data005\\p0012.dat"}, "\\data005\\p0012.dat"},
      {{"\\data005\\b0101.dat", "\\data005\\s0101.dat"}, "\\data005\\s0101.dat"},
      {{"\\data005\\b0828.dat", "\\data005\\b0004.dat"}, "\\data005\\b0004.dat"},
      {{"\\data005\\b0017.dat", "\\data005\\m0001.dat"}, "\\data005\\m0001.dat"},
      {{"\\data005\\b0013.dat", "\\data005\\m0002.dat"}, "\\data005\\m0002.dat"},
      {{"\\data005\\b0013.dat"}, "\\data005\\b0013.dat"},
  };
  const std::string directory = root_;  // as the program passes it: the base directory
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reported);
    for (const std::string& name : c.removed) std::filesystem::remove(Posix(name));
    CCheckFile check(directory);
    EXPECT_EQ(check.IsFileMissing(), !c.reported.empty());
    // The reported path is the directory with the table's name added as it stands, backslashes
    // included, so it is not compared with Posix(name).
    EXPECT_EQ(check.GetMissingFile(), c.reported.empty() ? "" : directory + c.reported);
    // Each case needs a complete directory to start from, or an earlier gap would be reported
    // instead.
    for (const std::string& name : c.removed) WriteBytes(Posix(name), "x");
  }
}

TEST_F(PersistenceTest, ClearingWritesBothPageFilesWithTheHeaderOnly) {
  const std::string page11 = InBase("save005/page11.sav");
  const std::string page12 = InBase("save005/page12.sav");
  // Page 11 starts with 40 bytes after its header and page 12 does not exist, so clearing has to
  // cut one file short and create the other.
  WriteBytes(page11, EmptyPage() + std::string(40, '\1'));
  std::filesystem::remove(page12);
  {
    CDeleteAll deleteAll;
    {
      // The end of a second instance must not make the first one invalid.
      CDeleteAll inner;  // gone again at once
    }
    EXPECT_TRUE(deleteAll.IsValid()) << "valid while an instance exists";
    deleteAll.ClearPageFiles();
  }
  // Spelled out byte by byte: length 8, the tag, then 1280 as 00 05 00 00. The explicit size of 16
  // is needed because the literal contains zero bytes.
  EXPECT_EQ(ReadBytes(page11), std::string("\x08\x00\x00\x00TSYSTK05\x00\x05\x00\x00", 16));
  EXPECT_EQ(ReadBytes(page12), EmptyPage());

  // The log is started afresh so that the count below sees only the failures that follow.
  std::filesystem::remove(InBase("log.txt"));
  std::filesystem::rename(InBase("save005"), InBase("save005.away"));
  // No file to write, and none in the way: both pages are empty all the same; each failure is reported.
  EXPECT_TRUE(CDeleteAll().ClearPageFiles());
  std::filesystem::rename(InBase("save005.away"), InBase("save005"));
  const std::vector<std::string> lines = LogLines();
  std::string path;
  CFileManager::MakePath(path, "\\save005\\page12.sav");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "The book cannot be saved: " + path), 1);
  // A directory in a page's place holds no page either.
  std::filesystem::remove(page12);
  // This works only once the page file is gone, since a directory cannot be created over a regular
  // file.
  std::filesystem::create_directory(page12);
  EXPECT_TRUE(CDeleteAll().ClearPageFiles());
  std::filesystem::remove(page12);
  EXPECT_TRUE(tsy::test::MessageBoxes().empty()) << "nothing to close: no assertion";
}

}  // namespace
