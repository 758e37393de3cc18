/*
 * Runs Win32-style file, mapping and directory calls against real temporary folders and compares
 * their results and last-error codes with fixed expectations. Files are prepared and checked
 * outside the tested calls with WriteBytes, ReadBytes and POSIX functions, so a fault in the layer
 * cannot hide itself. Later tests add a fallback folder for reads and a hook that serves files
 * from memory. Those two settings, the current directory and the last error outlive a single call,
 * so tests set the error before a call they judge and put the other three back at the end.
 */
#include <climits>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "win32.h"

namespace {

// Fixes the arguments that do not vary here: no security attributes, normal file attributes and no
// template.
HANDLE Open(const std::string& path, DWORD access, DWORD share, DWORD disposition) {
  return CreateFileA(path.c_str(), access, share, NULL, disposition, FILE_ATTRIBUTE_NORMAL, NULL);
}

TEST(CreateFileA, DispositionsAndFailureCodes) {
  TempDir dir;
  WriteBytes(dir / "old.dat", "old content");
  mkdir((dir / "sub").c_str(), 0777);
  // The rows share one folder and run in order. The last one empties old.dat, which the check
  // after the loop relies on. A missing file in an existing folder gives FILE_NOT_FOUND, a missing
  // folder on the way gives PATH_NOT_FOUND.
  struct Case {
    std::string path;
    DWORD disposition;
    bool opens;
    DWORD error;
  } cases[] = {
      {dir / "missing.dat", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND},
      {dir / "nodir/missing.dat", OPEN_EXISTING, false, ERROR_PATH_NOT_FOUND},
      {dir / "nodir/new.dat", CREATE_ALWAYS, false, ERROR_PATH_NOT_FOUND},
      {dir / "old.dat", CREATE_NEW, false, ERROR_FILE_EXISTS},
      {dir / "sub", OPEN_EXISTING, false, ERROR_ACCESS_DENIED},
      {"", OPEN_EXISTING, false, ERROR_PATH_NOT_FOUND},
      {dir / "new.dat", CREATE_NEW, true, ERROR_SUCCESS},
      {dir / "fresh.dat", CREATE_ALWAYS, true, ERROR_SUCCESS},
      {dir / "old.dat", OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS},
      {dir / "old.dat", CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " disposition " + std::to_string(c.disposition));
    // A marker that no row expects: a successful open must set the code itself, to ERROR_SUCCESS
    // for a new file or ERROR_ALREADY_EXISTS for one that was there.
    SetLastError(12345);
    HANDLE h = Open(c.path, GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
    EXPECT_EQ(GetLastError(), c.error);
    if (h != INVALID_HANDLE_VALUE) {
      // The handle shares nothing, so old.dat has to be closed before the next row opens it again.
      EXPECT_TRUE(CloseHandle(h));
    }
  }
  EXPECT_EQ(ReadBytes(dir / "old.dat"), "") << "CREATE_ALWAYS empties an existing file";
}

TEST(CreateFileA, BackslashesAreSeparators) {
  TempDir dir;
  mkdir((dir / "data005").c_str(), 0777);
  WriteBytes(dir / "data005/s0101.dat", "picture");
  // The folder part keeps its forward slashes, so the path mixes both separators.
  std::string windowsStyle = dir.path() + "\\data005\\s0101.dat";
  HANDLE h = Open(windowsStyle, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileSize(h, NULL), 7u);
  CloseHandle(h);
  // Compared for equality, not with a mask: a plain folder reports this attribute and no other.
  EXPECT_EQ(GetFileAttributesA((dir.path() + "\\data005").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
}

TEST(CreateFileA, ShareModesAreEnforcedBetweenHandles) {
  TempDir dir;
  WriteBytes(dir / "f.dat", "x");
  HANDLE reader = Open(dir / "f.dat", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  HANDLE second = Open(dir / "f.dat", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_NE(second, INVALID_HANDLE_VALUE) << "two readers that share reading";
  SetLastError(0);
  // The new handle would share reading, but both open handles refuse writers, and the check works
  // in both directions.
  EXPECT_EQ(Open(dir / "f.dat", GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  SetLastError(0);
  // CREATE_ALWAYS would empty the file, so the sharing check has to come before the truncation.
  EXPECT_EQ(Open(dir / "f.dat", GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_EQ(ReadBytes(dir / "f.dat"), "x") << "a refused CREATE_ALWAYS must not truncate";
  CloseHandle(reader);
  CloseHandle(second);
  HANDLE writer = Open(dir / "f.dat", GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_NE(writer, INVALID_HANDLE_VALUE) << "free again once the readers closed";
  CloseHandle(writer);
}

TEST(ReadWriteFile, RoundTripPositionsAndSize) {
  TempDir dir;
  HANDLE h = Open(dir / "rw.dat", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // Starts at a value that cannot be the result, so the check shows that the call wrote the count.
  // The high half of the size below is treated the same way.
  DWORD n = 99;
  ASSERT_TRUE(WriteFile(h, "0123456789", 10, &n, NULL));
  EXPECT_EQ(n, 10u);
  EXPECT_EQ(GetFileSize(h, NULL), 10u);
  DWORD high = 7;
  EXPECT_EQ(GetFileSize(h, &high), 10u);
  EXPECT_EQ(high, 0u);

  // The position is traced from here: 4, then 7 after reading three bytes, then 10 - 2 = 8 from
  // the end, and 10 after the two bytes that are left.
  EXPECT_EQ(SetFilePointer(h, 4, NULL, FILE_BEGIN), 4u);
  char buf[16] = {};
  ASSERT_TRUE(ReadFile(h, buf, 3, &n, NULL));
  EXPECT_EQ(std::string(buf, n), "456");
  EXPECT_EQ(SetFilePointer(h, 0, NULL, FILE_CURRENT), 7u);
  EXPECT_EQ(SetFilePointer(h, -2, NULL, FILE_END), 8u);
  ASSERT_TRUE(ReadFile(h, buf, 16, &n, NULL));
  EXPECT_EQ(std::string(buf, n), "89") << "a read past the end gives what is there";
  ASSERT_TRUE(ReadFile(h, buf, 16, &n, NULL));
  EXPECT_EQ(n, 0u) << "at the end of the file a read succeeds with 0 bytes";

  // INVALID_SET_FILE_POINTER can also be the low half of a valid position, so callers need the
  // error code to tell them apart; it is cleared first.
  SetLastError(0);
  EXPECT_EQ(SetFilePointer(h, -1, NULL, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  EXPECT_EQ(SetFilePointer(h, 0, NULL, FILE_CURRENT), 10u) << "a refused seek keeps the position";
  SetLastError(0);
  // 7 is none of the three starting points FILE_BEGIN, FILE_CURRENT and FILE_END.
  EXPECT_EQ(SetFilePointer(h, 0, NULL, 7), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  SetFilePointer(h, 5, NULL, FILE_BEGIN);
  // The file is cut at the current position, so the seek to 5 decides that "01234" remains.
  EXPECT_TRUE(SetEndOfFile(h));
  EXPECT_EQ(GetFileSize(h, NULL), 5u);
  EXPECT_TRUE(FlushFileBuffers(h));
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_EQ(ReadBytes(dir / "rw.dat"), "01234");
}

TEST(ReadWriteFile, AccessIsChecked) {
  TempDir dir;
  WriteBytes(dir / "f.dat", "abc");
  // Both handles share reading and writing; otherwise the second open would fail and the access
  // check could not be reached.
  HANDLE reader = Open(dir / "f.dat", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  HANDLE writer = Open(dir / "f.dat", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  char buf[4];
  DWORD n = 5;
  SetLastError(0);
  EXPECT_FALSE(WriteFile(reader, "x", 1, &n, NULL));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // A refused call still sets the count, here from 5 to 0, so a caller that looks only at the
  // count does not see old data.
  EXPECT_EQ(n, 0u);
  SetLastError(0);
  EXPECT_FALSE(ReadFile(writer, buf, 1, &n, NULL));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(reader);
  CloseHandle(writer);
}

// Every call on a handle that is not a live file handle fails with ERROR_INVALID_HANDLE.
TEST(Handles, StaleOrWrongHandlesFailCleanly) {
  TempDir dir;
  HANDLE closed = Open(dir / "c.dat", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_TRUE(CloseHandle(closed));
  // A live handle of the wrong kind. It is created after the file handle was closed, so the
  // "closed" row also needs the old value not to be handed out again at once; otherwise that row
  // would close the mutex.
  HANDLE mutex = CreateMutexA(NULL, FALSE, NULL);
  int local = 0;
  struct Case {
    const char* what;
    HANDLE h;
  } cases[] = {{"null", NULL},
               {"invalid", INVALID_HANDLE_VALUE},
               {"closed", closed},
               {"mutex", mutex},
               {"stack address", &local}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char buf[4];
    // Not zero, so the check after ReadFile proves that a failed read resets it.
    DWORD n = 9;
    SetLastError(0);
    EXPECT_FALSE(ReadFile(c.h, buf, 4, &n, NULL));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(n, 0u);
    SetLastError(0);
    EXPECT_FALSE(WriteFile(c.h, "abcd", 4, &n, NULL));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(0);
    EXPECT_EQ(SetFilePointer(c.h, 0, NULL, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(0);
    EXPECT_EQ(GetFileSize(c.h, NULL), INVALID_FILE_SIZE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(0);
    EXPECT_EQ(CreateFileMappingA(c.h, NULL, PAGE_READONLY, 0, 0, NULL), nullptr);
    // For a mapping this value is no mistake but asks for memory not backed by a file. With a size
    // of 0 that fails too, for another reason, so only the null result is checked.
    if (c.h != INVALID_HANDLE_VALUE) {
      EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    SetLastError(0);
    EXPECT_EQ(MapViewOfFile(c.h, FILE_MAP_READ, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // CloseHandle works on a mutex, so this row skips it; the mutex is closed once after the loop
    // and then a second time to see that fail.
    if (c.h != mutex) {
      SetLastError(0);
      EXPECT_FALSE(CloseHandle(c.h));
      EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
  }
  EXPECT_TRUE(CloseHandle(mutex));
  EXPECT_FALSE(CloseHandle(mutex)) << "closing twice";
}

TEST(FileMapping, ViewsOfAFile) {
  TempDir dir;
  WriteBytes(dir / "m.dat", "mapped bytes");
  WriteBytes(dir / "empty.dat", "");
  HANDLE file = Open(dir / "m.dat", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  // Both size halves are 0, which means the current size of the file, 12 bytes here.
  HANDLE mapping = CreateFileMappingA(file, NULL, PAGE_READONLY, 0, 0, NULL);
  ASSERT_NE(mapping, nullptr);
  EXPECT_TRUE(CloseHandle(file)) << "the mapping keeps the file";
  SetLastError(0);
  // The section was made read-only, so a writable view is refused when it is mapped, not at the
  // first write.
  EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  SetLastError(0);
  // View offsets must be multiples of the allocation granularity, 64 KB on Windows; 100 is not.
  EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 100, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MAPPED_ALIGNMENT);
  SetLastError(0);
  // One byte more than the 12 the section holds.
  EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 13), nullptr) << "a view beyond the section";
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  const char* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(CloseHandle(mapping)) << "the view keeps the section";
  // Mapped bytes have no terminator of their own, so the length is given.
  EXPECT_EQ(std::string(view, 12), "mapped bytes");
  SetLastError(0);
  // Only the address that MapViewOfFile returned identifies a view; one byte further in is
  // refused, and the view stays mapped.
  EXPECT_FALSE(UnmapViewOfFile(view + 1));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_FALSE(UnmapViewOfFile(view)) << "unmapping twice";

  HANDLE empty = Open(dir / "empty.dat", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  SetLastError(0);
  // An empty file cannot be mapped with size 0, because there would be nothing to map.
  EXPECT_EQ(CreateFileMappingA(empty, NULL, PAGE_READONLY, 0, 0, NULL), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_INVALID);
  SetLastError(0);
  // The same empty file now gives ACCESS_DENIED, so the access check comes before the check for an
  // empty file.
  EXPECT_EQ(CreateFileMappingA(empty, NULL, PAGE_READWRITE, 0, 0, NULL), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << "a read-only handle cannot back a writable section";
  CloseHandle(empty);
}

TEST(Directories, CreateAttributesAndCurrentDirectory) {
  TempDir dir;
  SetLastError(0);
  EXPECT_TRUE(CreateDirectoryA((dir.path() + "\\save005").c_str(), NULL));
  // The same folder written with the other separator: it is found to exist, so both spellings lead
  // to one name on disk.
  EXPECT_FALSE(CreateDirectoryA((dir / "save005").c_str(), NULL));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // Only the last part of a path is created; the missing parent "a" is an error.
  EXPECT_FALSE(CreateDirectoryA((dir / "a/b").c_str(), NULL));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  WriteBytes(dir / "file.dat", "x");
  EXPECT_EQ(GetFileAttributesA((dir / "save005").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(GetFileAttributesA((dir / "file.dat").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  SetLastError(0);
  EXPECT_EQ(GetFileAttributesA((dir / "none").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  // The current directory belongs to the whole process, so it is kept and set back at the end;
  // otherwise later tests with relative paths would run in this temporary folder.
  char saved[PATH_MAX];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_TRUE(SetCurrentDirectoryA(dir.path().c_str()));
  // Asked from the system instead of taken from dir.path(), because getcwd resolves symbolic links
  // and the two texts can differ.
  char real[PATH_MAX];
  ASSERT_NE(getcwd(real, sizeof real), nullptr);
  const DWORD length = static_cast<DWORD>(strlen(real));
  EXPECT_EQ(GetCurrentDirectoryA(0, NULL), length + 1) << "the size query counts the terminator";
  char small[4] = {'#', '#', '#', '#'};
  // If the buffer is too small the result is the size needed with the terminator, length + 1. On
  // success, below, it is the length without it, so a caller can tell the two apart by comparing
  // with the buffer size.
  EXPECT_EQ(GetCurrentDirectoryA(sizeof small, small), length + 1);
  EXPECT_EQ(small[0], '#') << "a short buffer is left alone";
  std::string buffer(length + 1, '#');
  EXPECT_EQ(GetCurrentDirectoryA(length + 1, &buffer[0]), length);
  EXPECT_STREQ(buffer.c_str(), real) << "the POSIX directory, unchanged";
  ASSERT_TRUE(SetCurrentDirectoryA(saved));
}

TEST(DeleteAndMove, ReplaceAFile) {
  TempDir dir;
  WriteBytes(dir / "new.tmp", "new");
  WriteBytes(dir / "target", "old");
  SetLastError(0);
  // Without the replace flag an existing target stops the move, and both files must survive for
  // the next call.
  EXPECT_FALSE(MoveFileExA((dir / "new.tmp").c_str(), (dir / "target").c_str(), 0));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(MoveFileExA((dir / "new.tmp").c_str(), (dir / "target").c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  // The old text is gone from the target, so the move replaced the file.
  EXPECT_EQ(ReadBytes(dir / "target"), "new");
  EXPECT_TRUE(DeleteFileA((dir / "target").c_str()));
  SetLastError(0);
  EXPECT_FALSE(DeleteFileA((dir / "target").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace

#include "kernel/ReadFallback.h"

namespace {

// Reads that miss in the current folder are looked up by the same relative path in the data
// folder. The test keeps both folders side by side and puts TSY05.mid in each with different text,
// so the result shows which one was read.
TEST(CreateFileA, ReadsFallBackToTheDataFolder) {
  TempDir dir;
  mkdir((dir / "run").c_str(), 0777);
  mkdir((dir / "data").c_str(), 0777);
  mkdir((dir / "data/data005").c_str(), 0777);
  WriteBytes(dir / "data/data005/m0001.dat", "installed picture");
  WriteBytes(dir / "data/TSY05.mid", "installed music");
  WriteBytes(dir / "run/TSY05.mid", "own music");
  WriteBytes(dir / "outside.dat", "outside");
  char before[PATH_MAX];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  // The current folder decides which part of a path is relative, so it has to be "run" before the
  // reads below.
  ASSERT_EQ(chdir((dir / "run").c_str()), 0);
  tsy::kernel::SetReadFallback(dir / "data");
  // Gives the content, or "error" with the code, so successes and failures fit in one table of
  // strings.
  auto read = [](const std::string& path) {
    HANDLE h = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (h == INVALID_HANDLE_VALUE) return std::string("error ") + std::to_string(GetLastError());
    char buffer[64] = {};
    DWORD got = 0;
    ReadFile(h, buffer, sizeof buffer - 1, &got, NULL);
    CloseHandle(h);
    return std::string(buffer, got);
  };
  const std::string run = dir / "run";
  // In the first row run/data005 does not exist, so the rest of the path, data005/m0001.dat, is
  // tried under data and found there. A miss in both folders reports the error of the original
  // path: 3 when its folder is missing, as for m0002.dat, and 2 when only the file is, as for
  // missing.dat.
  struct Case {
    std::string path, expected;
  } cases[] = {
      {run + "\\data005\\m0001.dat", "installed picture"},  // missing here: the data folder's
      {"data005\\m0001.dat", "installed picture"},          // relative to the current folder too
      {run + "\\TSY05.mid", "own music"},                   // the user's own file wins
      {run + "\\data005\\m0002.dat", "error 3"},            // in neither folder
      {run + "\\..\\outside.dat", "outside"},               // no fallback needed, opened as given
      {"..\\data\\..\\run\\missing.dat", "error 2"},        // never a fallback through ".."
      {dir / "data/../outside.dat", "outside"},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.path), c.expected) << c.path;

  // Writing never goes to the data folder: a new file is made in the current folder.
  HANDLE w = Open(run + "\\data005\\m0001.dat", GENERIC_WRITE, 0, OPEN_EXISTING);
  // The file exists in the data folder, but an open for writing looks only in the current one,
  // where data005 is missing; hence the path error and not a file error.
  EXPECT_EQ(w, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  w = Open(run + "\\new.dat", GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(w, INVALID_HANDLE_VALUE);
  CloseHandle(w);
  // Checked with a POSIX call, which knows nothing of the fallback.
  EXPECT_EQ(access((dir / "data/new.dat").c_str(), F_OK), -1);
  EXPECT_EQ(ReadBytes(dir / "data/data005/m0001.dat"), "installed picture");

  tsy::kernel::SetReadFallback("");
  // The first read of the table now fails with its own error, so the setting above has switched
  // the fallback off for later tests.
  EXPECT_EQ(read(run + "\\data005\\m0001.dat"), "error 3");
  ASSERT_EQ(chdir(before), 0);
}

}  // namespace

#include "kernel/FileHooks.h"

namespace {

// What a backend holds in memory: two files that are not on disk.
std::string g_heldFolder;
// The offsets used below: digits at 0 to 9, "held" at 11, "bytes" at 16, and a length of 21
// without the terminator.
const unsigned char kHeld[] = "0123456789 held bytes";

// Compares against full paths with forward slashes. The test opens the same file by a relative
// path with backslashes, so the layer must have made the path absolute and turned the separators
// before it asks. The folder is a global because the hook takes only a path and a result.
bool LookUpHeld(const std::string& path, tsy::kernel::MemoryFile* file) {
  if (path == g_heldFolder + "/data005/s0101.dat") {
    *file = {kHeld, sizeof kHeld - 1};
    return true;
  }
  if (path == g_heldFolder + "/empty.dat") {
    *file = {kHeld, 0};
    // True with length 0 means "held, and empty", which differs from false.
    return true;
  }
  // False leaves the path to the file system and *file untouched.
  return false;
}

TEST(MemoryFiles, ReadSeekAndAskWithoutTheFileSystem) {
  TempDir dir;
  g_heldFolder = dir / "site";
  WriteBytes(dir / "disk.dat", "on disk");
  // Set after g_heldFolder, which the hook reads on each call.
  tsy::kernel::SetMemoryFiles(LookUpHeld);
  char before[PATH_MAX];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  // Only the folder itself is made. There is no data005 on disk, so an open that succeeds below
  // can have come only from memory.
  ASSERT_EQ(mkdir(g_heldFolder.c_str(), 0777), 0);
  ASSERT_EQ(chdir(g_heldFolder.c_str()), 0);

  const std::string held = g_heldFolder + "\\data005\\s0101.dat";
  HANDLE h = Open("data005\\s0101.dat", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << "relative to the current folder";
  EXPECT_EQ(GetFileSize(h, NULL), 21u);
  char buffer[32] = {};
  DWORD got = 0;
  // The position is traced from here: 4 after this read, 6 after moving by 2, 8 after reading
  // "67", then 21 - 5 = 16.
  EXPECT_TRUE(ReadFile(h, buffer, 4, &got, NULL));
  EXPECT_EQ(std::string(buffer, got), "0123");
  EXPECT_EQ(SetFilePointer(h, 2, NULL, FILE_CURRENT), 6u);
  EXPECT_TRUE(ReadFile(h, buffer, 2, &got, NULL));
  EXPECT_EQ(std::string(buffer, got), "67");
  EXPECT_EQ(SetFilePointer(h, -5, NULL, FILE_END), 16u);
  EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &got, NULL));
  EXPECT_EQ(std::string(buffer, got), "bytes") << "a read stops at the end";
  EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &got, NULL));
  EXPECT_EQ(got, 0u);
  // The offset in the structure replaces the handle's position for this read: byte 11 is the start
  // of "held".
  OVERLAPPED at = {};
  at.Offset = 11;
  EXPECT_TRUE(ReadFile(h, buffer, 4, &got, &at));
  EXPECT_EQ(std::string(buffer, got), "held");
  // Seeking beyond the end is allowed; the read that follows succeeds with no bytes.
  EXPECT_EQ(SetFilePointer(h, 100, NULL, FILE_BEGIN), 100u);
  EXPECT_TRUE(ReadFile(h, buffer, 4, &got, NULL));
  EXPECT_EQ(got, 0u) << "beyond the end";
  SetLastError(0);
  EXPECT_FALSE(WriteFile(h, "x", 1, &got, NULL));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

  // Opening: read only, shared as asked.
  struct Case {
    DWORD access, share, disposition;
    bool opens;
    DWORD error;
  } cases[] = {
      {GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, true, ERROR_SUCCESS},
      {GENERIC_READ, FILE_SHARE_READ, OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS},
      {GENERIC_READ, 0, OPEN_EXISTING, false, ERROR_SHARING_VIOLATION},  // the first handle shares reading only
      {GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING, false, ERROR_ACCESS_DENIED},
      {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS, false, ERROR_ACCESS_DENIED},
      {GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS, false, ERROR_ACCESS_DENIED},
      {GENERIC_WRITE, FILE_SHARE_READ, TRUNCATE_EXISTING, false, ERROR_ACCESS_DENIED},
      {GENERIC_READ, FILE_SHARE_READ, CREATE_NEW, false, ERROR_FILE_EXISTS},
      {GENERIC_READ, FILE_SHARE_READ, 99, false, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("access " + std::to_string(c.access) + " disposition " + std::to_string(c.disposition));
    SetLastError(12345);
    HANDLE other = Open(held, c.access, c.share, c.disposition);
    EXPECT_EQ(other != INVALID_HANDLE_VALUE, c.opens);
    EXPECT_EQ(GetLastError(), c.error);
    // Closed at once, so the next row is judged against h alone.
    if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
  }
  EXPECT_EQ(GetFileAttributesA(held.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  SetLastError(0);
  EXPECT_FALSE(DeleteFileA(held.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // A held file can be neither the source nor the target of a move, not even with the replace
  // flag, and the file on disk must survive the attempt.
  EXPECT_FALSE(MoveFileExA(held.c_str(), (dir / "moved.dat").c_str(), 0));
  EXPECT_FALSE(MoveFileExA((dir / "disk.dat").c_str(), held.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(ReadBytes(dir / "disk.dat"), "on disk");
  tsy::kernel::MemoryFile found;
  EXPECT_TRUE(tsy::kernel::FindMemoryFile("data005\\s0101.dat", &found));
  // The pointer itself is compared: the caller gets the backend's own bytes, not a copy.
  EXPECT_EQ(found.data, kHeld);
  EXPECT_FALSE(tsy::kernel::FindMemoryFile("data005\\s0102.dat", &found));

  // Files the backend does not hold are the file system's, as before.
  SetLastError(0);
  EXPECT_EQ(Open("data005\\s0102.dat", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  // A path error and not FILE_NOT_FOUND, because the file system has no data005 folder at all.
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  HANDLE disk = Open(dir / "disk.dat", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(disk, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileSize(disk, NULL), 7u);
  CloseHandle(disk);

  // Views of a held file are its own bytes; a copy-on-write view is a copy of them.
  HANDLE mapping = CreateFileMappingA(h, NULL, PAGE_READONLY, 0, 0, NULL);
  ASSERT_NE(mapping, nullptr);
  EXPECT_TRUE(CloseHandle(h));
  SetLastError(0);
  // A mapping is a live handle but not a file, so it cannot back another mapping.
  EXPECT_EQ(CreateFileMappingA(mapping, NULL, PAGE_READONLY, 0, 0, NULL), nullptr);
  const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  // A shorter view of the same bytes starts at the same address as the first. Both count
  // separately, so the address must be unmapped twice, and only the third attempt below fails.
  const void* again = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 4);
  EXPECT_EQ(view, kHeld);
  EXPECT_EQ(again, kHeld);
  SetLastError(0);
  EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // A copy-on-write view can be written even though the section is read-only. It needs memory of
  // its own, because kHeld is constant and shared with the other views.
  char* copy = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_COPY, 0, 0, 0));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(static_cast<const void*>(copy), kHeld);
  copy[0] = 'X';
  EXPECT_EQ(std::string(copy, 4), "X123");
  EXPECT_EQ(kHeld[0], '0');
  EXPECT_TRUE(CloseHandle(mapping)) << "the views keep the section";
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_TRUE(UnmapViewOfFile(again));
  EXPECT_FALSE(UnmapViewOfFile(again)) << "unmapping twice";
  EXPECT_TRUE(UnmapViewOfFile(copy));
  h = Open(g_heldFolder + "/empty.dat", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  SetLastError(0);
  EXPECT_EQ(CreateFileMappingA(h, NULL, PAGE_READONLY, 0, 0, NULL), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_INVALID);
  SetLastError(0);
  // An explicit size of 1 exceeds the 0 bytes of the file, and a read-only section cannot make the
  // file grow. That gives a different error from size 0.
  EXPECT_EQ(CreateFileMappingA(h, NULL, PAGE_READONLY, 0, 1, NULL), nullptr) << "larger than the file";
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  CloseHandle(h);

  // The hook would otherwise answer in later tests too.
  tsy::kernel::SetMemoryFiles(nullptr);
  ASSERT_EQ(chdir(before), 0);
}

}  // namespace

namespace {

// A small file that a handle reads without letting others write it is read once, at the open.
TEST(ReadWriteFile, SmallFilesReadAtOnceSeeTheBytesOfTheOpen) {
  TempDir dir;
  WriteBytes(dir / "page.sav", "first bytes");
  // The two handles differ only in sharing. This one keeps writers out and may be read once at the
  // open; the next one lets others write, so its reads have to go to the file each time.
  HANDLE whole = Open(dir / "page.sav", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  HANDLE live = Open(dir / "page.sav", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  ASSERT_NE(whole, INVALID_HANDLE_VALUE);
  ASSERT_NE(live, INVALID_HANDLE_VALUE);
  SetLastError(0);
  EXPECT_EQ(Open(dir / "page.sav", GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION) << "no writer while the first handle reads";
  // Both texts are 11 bytes long, so only the content can show which version a handle reads; the
  // size stays the same.
  WriteBytes(dir / "page.sav", "later bytes");  // outside the layer, in place
  auto readAll = [](HANDLE h) {
    char buffer[32] = {};
    DWORD got = 0, total = 0;
    // Goes back to the start, then reads in steps of 3: 3, 3, 3, 2 and a final 0 that ends the
    // loop. This also checks that the position advances between small reads.
    SetFilePointer(h, 0, NULL, FILE_BEGIN);
    while (ReadFile(h, buffer + total, 3, &got, NULL) && got > 0) total += got;
    return std::string(buffer, total);
  };
  EXPECT_EQ(readAll(whole), "first bytes");
  EXPECT_EQ(readAll(live), "later bytes");
  EXPECT_EQ(GetFileSize(whole, NULL), 11u);
  EXPECT_TRUE(CloseHandle(whole));
  EXPECT_TRUE(CloseHandle(live));
}

}  // namespace
