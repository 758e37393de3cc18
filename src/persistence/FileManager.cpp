/*
 * Gives files a position and size of their own over Win32 handles, either through ReadFile and
 * WriteFile or through a read-only mapping of the whole file. Open and OpenForWrite first close
 * whatever the object still holds, then set the size and position that Read, Write and Seek work
 * from. The system's file pointer is not relied on between calls. The static functions deal with
 * paths, and InitBaseDirectory has to run before MakePath can give full ones.
 */
#include "persistence/FileManager.h"

#include <cstring>
#include <vector>

#include "app/Assert.h"

std::string CFileManager::ms_BaseDirectory;

CFile::~CFile() {}

CFileManager::CFileManager(bool mapped)
    : m_pView(nullptr),
      m_hIO(INVALID_HANDLE_VALUE),
      m_nBaseOffset(0),
      m_nSize(0),
      m_nPosition(0),
      m_hFile(INVALID_HANDLE_VALUE),
      m_hMapping(NULL),
      m_bMapped(mapped) {}

CFileManager::~CFileManager() {
  // Users close the file themselves; a forgotten one is closed here.
  if (IsOpen()) Close();
}

// Each resource counts alone, because a failed Open or Close can leave just some of them held.
// m_hIO needs no test: it is only a second copy of m_hFile.
bool CFileManager::IsOpen() const {
  return m_pView != nullptr || m_hMapping != NULL || m_hFile != INVALID_HANDLE_VALUE;
}

void CFileManager::InitBaseDirectory() {
  // Called with no buffer, this returns the size needed including the terminator: 8 for "C:\Book".
  // Zero means failure, and the base directory then becomes empty.
  const DWORD size = GetCurrentDirectoryA(0, NULL);
  std::vector<char> buffer(size + 1, '\0');
  if (size > 0) GetCurrentDirectoryA(size, buffer.data());
  ms_BaseDirectory = buffer.data();
}

void CFileManager::MakePath(std::string& out, const std::string& relative) { out = ms_BaseDirectory + relative; }

bool CFileManager::Open(const std::string& name) {
  if (IsOpen()) Close();
  std::string path;
  MakePath(path, name);
  m_hFile = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (m_hFile == INVALID_HANDLE_VALUE) return false;
  const DWORD size = GetFileSize(m_hFile, NULL);
  if (size == INVALID_FILE_SIZE) return false;
  m_nSize = size;
  m_nPosition = 0;
  m_nBaseOffset = 0;
  // Setting m_hIO is what sends Read to ReadFile. In mapped mode it stays invalid, so Write
  // refuses a file opened for reading that way.
  if (!m_bMapped) {
    m_hIO = m_hFile;
    return true;
  }
  // Windows refuses to map an empty file, so this counts as opened without a view.
  if (size == 0) return true;  // nothing to map; every Read fails
  m_hMapping = CreateFileMappingA(m_hFile, NULL, PAGE_READONLY, 0, 0, NULL);
  if (m_hMapping == NULL) return false;
  m_pView = static_cast<const BYTE*>(MapViewOfFile(m_hMapping, FILE_MAP_READ, 0, 0, 0));
  return m_pView != nullptr;
}

bool CFileManager::OpenForWrite(const std::string& name) {
  if (IsOpen()) Close();
  std::string path;
  MakePath(path, name);
  m_hFile =
      CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (m_hFile == INVALID_HANDLE_VALUE) return false;
  // Writing goes through the handle even when the object was made as mapped; the mapping serves
  // reading only.
  m_hIO = m_hFile;
  m_nBaseOffset = 0;
  m_nSize = 0;
  m_nPosition = 0;
  return true;
}

bool CFileManager::Close() {
  bool result = true;
  DWORD error = 0;
  // Keeps the error code of the first step that fails; the steps after it are still tried.
  auto failed = [&] {
    if (result) error = GetLastError();
    result = false;
  };
  // The view goes first, then the mapping, then the file, the reverse of how Open made them. Each
  // member is reset only when its release succeeds, so a second Close retries just what is left.
  if (m_pView != nullptr) {
    if (UnmapViewOfFile(m_pView))
      m_pView = nullptr;
    else
      failed();
  }
  if (m_hMapping != NULL) {
    if (CloseHandle(m_hMapping))
      m_hMapping = NULL;
    else
      failed();
  }
  if (m_hFile != INVALID_HANDLE_VALUE) {
    if (CloseHandle(m_hFile)) {
      m_hFile = INVALID_HANDLE_VALUE;
      m_hIO = INVALID_HANDLE_VALUE;
    } else {
      failed();
    }
  }
  if (result) {
    m_hIO = INVALID_HANDLE_VALUE;
    m_nBaseOffset = 0;
    m_nSize = 0;
    m_nPosition = 0;
  }
  // The later calls may have changed the last error, so the first failure's code is put back;
  // after success it is 0.
  SetLastError(error);
  return result;
}

bool CFileManager::Read(LPVOID buffer, DWORD count, LPDWORD read) {
  bool result;
  if (m_pView != nullptr) {
    result = true;
    // A request past the end is cut to what is left, and reported as false although those bytes
    // are delivered. With size 10, position 8 and count 4, two bytes are copied, the position
    // becomes 10 and *read is 2.
    const DWORD left = m_nPosition < m_nSize ? m_nSize - m_nPosition : 0;
    if (count > left) {
      count = left;
      SetLastError(ERROR_INVALID_PARAMETER);
      result = false;
    }
    if (count > 0) memcpy(buffer, m_pView + m_nPosition, count);
    m_nPosition += count;
  } else if (m_hIO == INVALID_HANDLE_VALUE || m_nPosition == m_nSize) {
    count = 0;
    result = false;
  } else {
    // Seek changes only m_nPosition, so the system's pointer must be set before each transfer.
    if (SetFilePointer(m_hIO, static_cast<LONG>(m_nBaseOffset + m_nPosition), NULL, FILE_BEGIN) ==
        INVALID_SET_FILE_POINTER)
      return false;
    DWORD got = 0;
    // Unlike the mapped branch, a read that crosses the end succeeds here with a smaller count;
    // only a read that starts at the end fails.
    result = ReadFile(m_hIO, buffer, count, &got, NULL) != FALSE;
    if (result) m_nPosition += got;
    count = got;
  }
  if (read) *read = count;
  return result;
}

bool CFileManager::Write(LPCVOID buffer, DWORD count, LPDWORD written) {
  if (m_hIO == INVALID_HANDLE_VALUE) return false;
  if (SetFilePointer(m_hIO, static_cast<LONG>(m_nBaseOffset + m_nPosition), NULL, FILE_BEGIN) ==
      INVALID_SET_FILE_POINTER)
    return false;
  DWORD put = 0;
  const bool result = WriteFile(m_hIO, buffer, count, &put, NULL) != FALSE;
  if (result) {
    m_nPosition += put;
    // Writing past the old end makes the file grow; overwriting earlier bytes leaves the size
    // alone.
    if (m_nPosition > m_nSize) m_nSize = m_nPosition;
    if (written) *written = put;
  }
  return result;
}

// Moves only the stored position and clamps it to 0 up to the size, the end itself included. With
// size 100, origin 2 and offset 10 give 90; offset 120 gives -20, so the position becomes 0 and
// the result is false.
bool CFileManager::Seek(LONG offset, int origin) {
  // 64 bits, so that adding a signed offset to an unsigned position can neither wrap nor overflow
  // before the range test.
  int64_t position;
  switch (origin) {
    case 0:
      position = offset;
      break;
    case 1:
      position = static_cast<int64_t>(m_nPosition) + offset;
      break;
    case 2:
      position = static_cast<int64_t>(m_nSize) - offset;
      break;
    default:
      return false;
  }
  bool result = true;
  if (position < 0 || position > static_cast<int64_t>(m_nSize)) {
    position = position < 0 ? 0 : m_nSize;
    SetLastError(ERROR_INVALID_PARAMETER);
    result = false;
  }
  m_nPosition = static_cast<DWORD>(position);
  return result;
}

DWORD CFileManager::GetPosition() { return m_nPosition; }

DWORD CFileManager::GetSize() { return m_nSize; }

bool CFileManager::IsDirectory(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  // A path that does not exist gives the same answer as a plain file: false.
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void CFileManager::MakeDirectory(const std::string& path) { CreateDirectoryA(path.c_str(), NULL); }

// The path is used as given, without the base directory. CreateDirectoryA makes only the last
// level, so the parent must already exist.
void CFileManager::CheckForAndCreateDirectory(const std::string& path) {
  if (!IsDirectory(path)) MakeDirectory(path);
  WriteLog("CFileManager::CheckForAndCreateDirectory %s", path.c_str());
}
