/*
 * Looks for the program's picture files in a directory and remembers the first one that cannot be
 * opened. The constructor runs the entire check, so the result can be asked for at once. Names are
 * grouped in tables, and each table is tried file by file until one fails.
 */
#include "persistence/CheckFile.h"

#include "persistence/FileNames.h"
#include "persistence/Serializer.h"
#include "persistence/SpriteSheetInfo.h"

namespace {

enum CheckState { kNotChecked = 0, kMissing = 1, kPresent = 2 };

// One file name under a directory.
class CFileChecker {
 public:
  // Directory and name are joined with nothing between them, so the separator has to be part of
  // one of them.
  CFileChecker(const std::string& directory, const char* name)
      : m_Directory(directory), m_Name(name), m_FullPath(directory + name), m_nState(kNotChecked) {}

  bool Check() {
    try {
      // Opening is the test: the file counts as present if construction succeeds and as missing if
      // it throws, whatever the reason.
      DeSerializer file(m_FullPath);
      m_nState = kPresent;
    } catch (...) {
      m_nState = kMissing;
    }
    return m_nState == kPresent;
  }
  const std::string& FullPath() const { return m_FullPath; }

 private:
  std::string m_Directory;
  std::string m_Name;
  std::string m_FullPath;
  int m_nState;
};

// A table of names, checked in order up to its first missing entry.
class CTableChecker {
 public:
  CTableChecker(const std::string& directory, const char* const* names, int count)
      : m_Directory(directory), m_Names(names), m_nCount(count), m_nState(kNotChecked) {}

  bool Check() {
    for (int i = 0; i < m_nCount; ++i) {
      CFileChecker checker(m_Directory, m_Names[i]);
      if (!checker.Check()) {
        // Saved now because the checker holding the path ends with this loop pass.
        m_MissingPath = checker.FullPath();
        m_nState = kMissing;
        return false;
      }
    }
    m_nState = kPresent;
    return true;
  }
  const std::string& MissingPath() const { return m_MissingPath; }

 private:
  std::string m_Directory;
  // Not copied, so the table must outlive the checker.
  const char* const* m_Names;
  int m_nCount;
  int m_nState;
  std::string m_MissingPath;
};

}  // namespace

CCheckFile::CCheckFile(const std::string& directory) : m_nMissing(0) { CheckMissingFiles(directory); }

CCheckFile::~CCheckFile() {}

bool CCheckFile::IsFileMissing() const { return m_nMissing != 0; }

const std::string& CCheckFile::GetMissingFile() const { return m_MissingFile; }

void CCheckFile::CheckMissingFiles(const std::string& directory) {
  // A flag and not a count: it becomes 1 at the first missing file, and the search stops there.
  m_nMissing = 0;
  const char* const descriptorFiles[] = {g_HorizontalStripsInfo.name, g_VerticalStripsInfo.name, g_TitleInfo.name,
                                         g_BackgroundInfo.name, g_PageMarksInfo.name};
  // Each count must not exceed its table's length, as the loop trusts it. Single names are passed
  // by address as tables of one.
  const struct {
    const char* const* names;
    int count;
  } tables[] = {
      {g_StickerPictureNames, NUMBEROFCHECKEDSTICKERPICTURES},
      {g_PageBackgroundNames, 2},
      {g_CommandButtonNames, 6},
      {g_SheetButtonNames, 8},
      {g_StickerButtonNames, NUMBEROFSTICKERGRAPHICS},
      {descriptorFiles, 5},
      {&g_PageCornersName, 1},
      {&g_StartButtonName, 1},
  };
  for (const auto& table : tables) {
    CTableChecker checker(directory, table.names, table.count);
    if (!checker.Check()) {
      m_nMissing = 1;
      m_MissingFile = checker.MissingPath();
      return;
    }
  }
}
