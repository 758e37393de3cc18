#include "play/DeleteAll.h"

#include "persistence/FileManager.h"
#include "persistence/FileNames.h"
#include "persistence/PageFile.h"

int CDeleteAll::ms_nInstances = 0;

CDeleteAll::CDeleteAll() { ++ms_nInstances; }

CDeleteAll::~CDeleteAll() { --ms_nInstances; }

bool CDeleteAll::IsValid() const { return ms_nInstances > 0; }

bool CDeleteAll::ClearPageFiles() {
  bool written = true;
  for (int page = 0; page < 2; ++page) written = ClearPageFile(g_PageSaveNames[page]) && written;
  return written;
}

bool CDeleteAll::ClearPageFile(const std::string& relativeName) {
  CFileManager fileManager(true);
  std::string fullPath;
  fileManager.MakePath(fullPath, relativeName);
  const bool nFM_Closed = fileManager.Close();
  ASSERT(nFM_Closed);
  return WriteEmptyPageFile(fullPath);
}

bool CDeleteAll::WriteEmptyPageFile(const std::string& fullPath) {
  if (WritePageFile(fullPath, {})) return true;
  // No file there, or a directory in the way, is an empty page too; removing a file works even on a
  // full disk.
  const DWORD attributes = GetFileAttributesA(fullPath.c_str());
  return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) ||
         DeleteFileA(fullPath.c_str());
}
