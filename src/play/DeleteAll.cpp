#include "play/DeleteAll.h"

#include "persistence/FileManager.h"
#include "persistence/FileNames.h"
#include "persistence/Serializer.h"
#include "persistence/StickersUsed.h"

int CDeleteAll::ms_nInstances = 0;

CDeleteAll::CDeleteAll() { ++ms_nInstances; }

CDeleteAll::~CDeleteAll() { --ms_nInstances; }

bool CDeleteAll::IsValid() const { return ms_nInstances > 0; }

void LinkPageFileClearing() {
  StickersUsed::SetPageFilesClearer([]() {
    CDeleteAll deleteAll;
    ASSERT_VALID(&deleteAll);
    deleteAll.ClearPageFiles();
  });
}

void CDeleteAll::ClearPageFiles() {
  for (int page = 0; page < 2; ++page) ClearPageFile(g_PageSaveNames[page]);
}

void CDeleteAll::ClearPageFile(const std::string& relativeName) {
  CFileManager fileManager(true);
  std::string fullPath;
  fileManager.MakePath(fullPath, relativeName);
  const bool nFM_Closed = fileManager.Close();
  ASSERT(nFM_Closed);
  WriteEmptyPageFile(fullPath);
}

void CDeleteAll::WriteEmptyPageFile(const std::string& fullPath) {
  try {
    Serializer serializer(fullPath);
    serializer.PutString(VERSION_TEXT);
    serializer.PutLong(VER_NUMBER);
    serializer.Close();
  } catch (...) {
    WriteLog("CDeleteAll::WriteEmptyPageFile: catch(...)");
  }
}
