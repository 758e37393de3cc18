// Data files and full paths. All full paths are the base directory (the
// current directory when the main window was made) followed by a relative
// name that begins with a backslash.
#pragma once

#include <string>

#include "persistence/File.h"

class CFileManager : public CFile {
 public:
  // mapped: read through a memory mapping of the file.
  explicit CFileManager(bool mapped);
  ~CFileManager() override;

  bool Open(const std::string& name) override;
  bool OpenForWrite(const std::string& name) override;
  bool Close() override;
  bool Read(LPVOID buffer, DWORD count, LPDWORD read) override;
  // origin 0: from the start, 1: from the position, 2: back from the end.
  bool Seek(LONG offset, int origin) override;
  DWORD GetPosition() override;
  DWORD GetSize() override;
  bool Write(LPCVOID buffer, DWORD count, LPDWORD written) override;

  static void InitBaseDirectory();
  static void MakePath(std::string& out, const std::string& relative);
  static bool IsDirectory(const std::string& path);
  static void MakeDirectory(const std::string& path);
  static void CheckForAndCreateDirectory(const std::string& path);

  static std::string ms_BaseDirectory;

 private:
  bool IsOpen() const;

  const BYTE* m_pView;
  HANDLE m_hIO;
  DWORD m_nBaseOffset;
  DWORD m_nSize;
  DWORD m_nPosition;
  HANDLE m_hFile;
  HANDLE m_hMapping;
  std::string m_Name;
  bool m_bMapped;
};
