// Every generated data file read with the program's own picture classes.
#include <gtest/gtest.h>

#include "ArtFiles.h"
#include "graphics/DIB.h"
#include "graphics/DIBSection.h"
#include "persistence/FileManager.h"
#include "persistence/FileNames.h"
#include "persistence/SpriteSheetInfo.h"

namespace {

// Loads every picture named in the program's tables through CDIB and through CDIBSection, and
// compares both with what ReadPicture finds in the same file. The fixture first points
// CFileManager at the built game folder, since the program's classes are given only the bare data
// names.
std::vector<std::string> AllDataNames() {
  std::vector<std::string> n;
  for (int i = 0; i < NUMBEROFSTICKERGRAPHICS; ++i) {
    n.push_back(g_StickerPictureNames[i]);
    n.push_back(g_StickerButtonNames[i]);
  }
  for (const char* s : g_PageBackgroundNames) n.push_back(s);
  for (const char* s : g_CommandButtonNames) n.push_back(s);
  for (const char* s : g_SheetButtonNames) n.push_back(s);
  n.push_back(g_StartButtonName);
  n.push_back(g_PageCornersName);
  for (const SpriteSheetInfo* i : {&g_TitleInfo, &g_BackgroundInfo, &g_HorizontalStripsInfo, &g_VerticalStripsInfo,
                                   &g_PageMarksInfo, &g_NumbersInfo, &g_CounterLabelsInfo})
    n.push_back(i->name);
  return n;
}

// The base directory is a static member shared by the whole process, so it is cleared afterwards
// to keep it from reaching other tests.
class ProgramReaders : public ::testing::Test {
 protected:
  void SetUp() override { CFileManager::ms_BaseDirectory = artfiles::Root() + "/game"; }
  void TearDown() override { CFileManager::ms_BaseDirectory.clear(); }
};

}  // namespace

TEST_F(ProgramReaders, EveryDataFileLoadsAsBothPictureKinds) {
  for (const std::string& name : AllDataNames()) {
    SCOPED_TRACE(name);
    const artfiles::Picture expected = artfiles::ReadPicture(artfiles::DataPath(name), "T5");
    ASSERT_EQ(expected.error, "");

    // The starting size is arbitrary; the checks below show that Load replaces it with the file's
    // own.
    CDIB dib(32, 32);
    ASSERT_TRUE(dib.Load(name));
    EXPECT_EQ(dib.GetWidth(), expected.w);
    EXPECT_EQ(dib.GetHeight(), expected.h);
    // Colour values are 0x00BBGGRR; check the corners and the middle.
    for (auto [x, y] : {std::pair{0, 0}, {expected.w - 1, expected.h - 1}, {expected.w / 2, expected.h / 2}}) {
      COLORREF c = 0;
      ASSERT_TRUE(dib.GetPixel(x, y, c));
      const uint32_t rgb = expected.at(x, y);
      // Swaps red and blue and leaves green in place: 0x112233 is expected as 0x332211.
      EXPECT_EQ(c, ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
    }

    CFileManager file(true);
    ASSERT_TRUE(file.Open(name));
    // The section reads from a file that is already open, and its size is checked after the file
    // has been closed.
    CDIBSection section;
    EXPECT_TRUE(section.ReadSection(file, nullptr));
    file.Close();
    EXPECT_EQ(section.GetWidth(), expected.w);
    EXPECT_EQ(section.GetHeight(), expected.h);
  }
}
