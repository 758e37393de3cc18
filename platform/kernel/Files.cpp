// Files, directories and the current directory.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileHooks.h"
#include "FileObject.h"
#include "KernelInternal.h"
#include "ReadFallback.h"

using namespace tsy::kernel;

namespace {

// Sharing is checked both ways: the new access must be allowed by the existing handle's share
// mode, and the existing access by the new one's. A reader that shares only reading thus blocks a
// later writer, and a writer already open blocks a reader that does not offer FILE_SHARE_WRITE.
bool Conflicts(const FileObject& existing, DWORD access, DWORD share) {
  const bool wantRead = access & (GENERIC_READ | GENERIC_ALL);
  const bool wantWrite = access & (GENERIC_WRITE | GENERIC_ALL);
  const bool hasRead = existing.CanRead();
  const bool hasWrite = existing.CanWrite();
  if (wantRead && !(existing.share & FILE_SHARE_READ)) return true;
  if (wantWrite && !(existing.share & FILE_SHARE_WRITE)) return true;
  if (hasRead && !(share & FILE_SHARE_READ)) return true;
  if (hasWrite && !(share & FILE_SHARE_WRITE)) return true;
  return false;
}

// Compares device and inode rather than names, so two paths to the same file still conflict. The
// caller holds g_opening, or another open could register between this check and its own
// registration.
bool SharingViolation(dev_t dev, ino_t ino, DWORD access, DWORD share) {
  for (auto& object : AllObjects()) {
    auto file = std::dynamic_pointer_cast<FileObject>(object);
    if (file && file->dev == dev && file->ino == ino && Conflicts(*file, access, share)) return true;
  }
  return false;
}

// The handle's position (-1 with errno on failure), and moving it.
int64_t Position(FileObject& file) {
  // For an fd the system keeps the position, and moving by 0 reads it; only this branch can fail.
  if (!file.held) return lseek(file.fd, 0, SEEK_CUR);
  std::lock_guard<std::mutex> guard(file.positionLock);
  return static_cast<int64_t>(file.position);
}

bool MoveTo(FileObject& file, int64_t at) {
  if (!file.held) return lseek(file.fd, static_cast<off_t>(at), SEEK_SET) >= 0;
  std::lock_guard<std::mutex> guard(file.positionLock);
  file.position = static_cast<uint64_t>(at);
  return true;
}

// A synchronous handle given an OVERLAPPED reads and writes at its offset.
bool SeekToOverlapped(FileObject& file, const OVERLAPPED* overlapped) {
  if (!overlapped) return true;
  // The high half is widened before the shift, which would otherwise lose it: OffsetHigh 1 with
  // Offset 0 gives 4294967296.
  return MoveTo(file, (static_cast<int64_t>(overlapped->OffsetHigh) << 32) | overlapped->Offset);
}

// For tests: TSY_FAULT_REPLACE="N:fail" makes the Nth file replacement of the process fail as on a
// full disk, "N:kill" kills the process just before it.
bool ReplacementFault() {
  // Read once, at the first call; later changes to the environment have no effect.
  static const char* const fault = std::getenv("TSY_FAULT_REPLACE");
  static std::atomic<long> replacements{0};
  if (!fault) return false;
  char* mode = nullptr;
  const long n = std::strtol(fault, &mode, 10);
  // With "2:fail" the first call passes, the second fails and the third passes again. Any mode
  // other than ":kill" counts as a failure.
  if (++replacements != n) return false;
  if (std::strcmp(mode, ":kill") == 0) std::raise(SIGKILL);
  SetLastError(ERROR_DISK_FULL);
  return true;
}

// Guards g_fallback, a string that cannot be read while another thread assigns it; readers copy it
// out and release the lock before touching the disk.
std::mutex g_fallbackLock;
std::string g_fallback;

// path itself, or its place under the fallback folder when path lies under the current folder,
// is missing, and the fallback has it.
std::string WithReadFallback(const std::string& path) {
  std::string fallback;
  {
    std::lock_guard<std::mutex> guard(g_fallbackLock);
    fallback = g_fallback;
  }
  struct stat st;
  // lstat makes a dangling link count as present, and errno is meaningful only because lstat has
  // just failed. Errors other than a missing file keep the original path, so the caller reports
  // the real cause.
  if (fallback.empty() || lstat(path.c_str(), &st) == 0 || errno != ENOENT) return path;
  std::string relative = path;
  if (!path.empty() && path[0] == '/') {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return path;
    // The closing slash keeps siblings out: with the current folder /a/b, the path /a/bc/x does
    // not match "/a/b/", while /a/b/c/x gives the relative path c/x.
    const std::string base = std::string(cwd) == "/" ? "/" : std::string(cwd) + "/";
    if (path.compare(0, base.size(), base) != 0) return path;
    relative = path.substr(base.size());
  }
  // A relative path with ".." could climb out of the fallback folder, so such paths are left as
  // they are.
  if (relative.empty() || relative.find("..") != std::string::npos) return path;
  const std::string candidate = fallback + "/" + relative;
  return stat(candidate.c_str(), &st) == 0 ? candidate : path;
}

// Sets the error itself, so callers only have to return their own failure value. The shared
// pointer they get keeps the object alive until they are done, even if the handle is closed
// meanwhile.
std::shared_ptr<FileObject> FileOf(HANDLE h) {
  auto file = FindAs<FileObject>(h);
  if (!file) SetLastError(ERROR_INVALID_HANDLE);
  return file;
}

// path made absolute against the current folder (as it is when that cannot be had).
std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char cwd[PATH_MAX];
  return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : path;
}

std::atomic<FileChangedHook> g_fileChanged{nullptr};

// The hook is loaded once into a local, so that replacing it from another thread cannot turn it
// null between the test and the call.
void Changed(const std::string& path) {
  FileChangedHook hook = g_fileChanged.load();
  if (hook) hook(Absolute(path));
}

std::atomic<MemoryFileLookup> g_memoryFiles{nullptr};

// True with the held file when the backend holds path (a path of PosixPath's).
bool Held(const std::string& path, MemoryFile* file) {
  MemoryFileLookup lookup = g_memoryFiles.load();
  // An empty path is refused first, since Absolute would turn it into the name of the current
  // folder.
  return lookup && !path.empty() && lookup(Absolute(path), file);
}

// The share check and the registration of a new handle are one step.
std::mutex g_opening;

// Opens a file of the backend's without any fd. It exists and is read only, so creating it anew
// fails as existing, and any request to write or empty it is denied.
HANDLE OpenHeld(const std::string& path, const MemoryFile& held, DWORD access, DWORD share, DWORD disposition) {
  const bool write = access & (GENERIC_WRITE | GENERIC_ALL);
  switch (disposition) {
    case CREATE_NEW:
      SetLastError(ERROR_FILE_EXISTS);
      return INVALID_HANDLE_VALUE;
    case OPEN_EXISTING:
    case OPEN_ALWAYS:
      // Reading leaves the switch and goes on to open; a write request falls through to the
      // denial.
      if (!write) break;
      [[fallthrough]];
    case CREATE_ALWAYS:
    case TRUNCATE_EXISTING:
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
  }
  // Held files share one device of their own; the path names the file.
  const dev_t dev = static_cast<dev_t>(-1);
  // Stands in for the inode. Hashing the absolute path makes a relative and an absolute name for
  // one file meet in the same share check.
  const ino_t ino = static_cast<ino_t>(std::hash<std::string>()(Absolute(path)));
  // Held until the function returns, so that Register happens under the same lock as the check.
  std::lock_guard<std::mutex> guard(g_opening);
  if (SharingViolation(dev, ino, access, share)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return INVALID_HANDLE_VALUE;
  }
  auto file = std::make_shared<FileObject>();
  file->held = true;
  file->memory = held.data;
  file->memorySize = held.size;
  file->access = access;
  file->share = share;
  file->dev = dev;
  file->ino = ino;
  file->path = path;
  HANDLE h = Register(file);
  // OPEN_ALWAYS tells its caller through the last error, even on success, that the file was
  // already there; here it was.
  SetLastError(disposition == OPEN_ALWAYS ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

// A small file that nobody may change while a handle reads it (no FILE_SHARE_WRITE) is read at once:
// the handle then reads from its copy and asks the system nothing more (where each call is dear, as
// in the browser, a reader of many small pieces costs one call instead of one a piece).
constexpr off_t kReadAtOnce = 1 << 20;

// Turns a freshly opened fd handle into one held in memory, or leaves it as an fd handle if the
// bytes cannot all be read. It must run before the handle is registered, as it changes fd and held
// without a lock.
void TakeBytes(FileObject& file, size_t size) {
  auto bytes = std::make_shared<std::vector<unsigned char>>(size);
  size_t got = 0;
  while (got < size) {
    const ssize_t n = read(file.fd, bytes->data() + got, size - got);
    // A signal interrupted the read before any bytes came; try again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  if (got != size) {
    lseek(file.fd, 0, SEEK_SET);  // the file changed meanwhile: read as it goes
    return;
  }
  close(file.fd);
  // Marks the fd as gone, so the destructor does not close a number that may by then belong to
  // another file.
  file.fd = -1;
  file.held = true;
  // Taken before the move below. Moving the shared pointer leaves the vector where it is, so this
  // address stays valid as long as the handle owns it.
  file.memory = bytes->data();
  file.memorySize = size;
  file.owned = std::move(bytes);
}

}  // namespace

void tsy::kernel::SetFileChangedHook(FileChangedHook hook) { g_fileChanged.store(hook); }

void tsy::kernel::SetMemoryFiles(MemoryFileLookup lookup) { g_memoryFiles.store(lookup); }

bool tsy::kernel::FindMemoryFile(const std::string& path, MemoryFile* file) {
  return Held(PosixPath(path.c_str()), file);
}

void tsy::kernel::SetReadFallback(const std::string& folder) {
  std::lock_guard<std::mutex> guard(g_fallbackLock);
  g_fallback = folder;
}

// Runs when the last shared pointer goes, which may be after CloseHandle if another thread is
// still using the file. The fd is closed before the hook is told, so the hook finds the file as it
// was left; fd keeps its value, so the second test still works.
FileObject::~FileObject() {
  if (fd >= 0) close(fd);
  if (fd >= 0 && CanWrite()) Changed(path);
}

// Tries the backend's held files first, then the read fallback, then the file system. The share
// check comes after open because it needs the inode, and emptying the file comes after the share
// check.
HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES,
                          DWORD dwCreationDisposition, DWORD, HANDLE) {
  if (lpFileName == nullptr || *lpFileName == '\0') {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  const bool read = dwDesiredAccess & (GENERIC_READ | GENERIC_ALL);
  const bool write = dwDesiredAccess & (GENERIC_WRITE | GENERIC_ALL);
  std::string path = PosixPath(lpFileName);
  MemoryFile held;
  if (Held(path, &held)) return OpenHeld(path, held, dwDesiredAccess, dwShareMode, dwCreationDisposition);
  // Only a pure read of an existing file may be redirected; anything that writes or creates has to
  // land at the path it named.
  if (!write && dwCreationDisposition == OPEN_EXISTING) path = WithReadFallback(path);
  int flags = O_CLOEXEC | (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY);
  bool truncate = false;
  switch (dwCreationDisposition) {
    case CREATE_NEW:
      flags |= O_CREAT | O_EXCL;
      break;
    case CREATE_ALWAYS:
      flags |= O_CREAT;
      // O_TRUNC is not used, because open would then empty the file before the share check could
      // refuse the request.
      truncate = true;
      break;
    case OPEN_EXISTING:
      break;
    case OPEN_ALWAYS:
      flags |= O_CREAT;
      break;
    case TRUNCATE_EXISTING:
      if (!write) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      truncate = true;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
  }

  struct stat before;
  // Has to be asked before open, which may create the file itself; the last error at the end
  // depends on the answer.
  const bool existed = stat(path.c_str(), &before) == 0;
  if (existed && S_ISDIR(before.st_mode)) {
    SetLastError(dwCreationDisposition == CREATE_NEW ? ERROR_FILE_EXISTS : ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }

  std::lock_guard<std::mutex> guard(g_opening);
  int fd = open(path.c_str(), flags, 0666);
  if (fd < 0) {
    FailErrno(path);
    return INVALID_HANDLE_VALUE;
  }
  struct stat st;
  // The path may have come to name a directory since the stat above, so the opened fd itself is
  // asked again.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // The new file is not registered yet, so it cannot conflict with itself.
  if (SharingViolation(st.st_dev, st.st_ino, dwDesiredAccess, dwShareMode)) {
    close(fd);
    SetLastError(ERROR_SHARING_VIOLATION);
    return INVALID_HANDLE_VALUE;
  }
  if (truncate && st.st_size > 0) {
    // CREATE_ALWAYS is allowed without write access; its fd is then read only and ftruncate would
    // fail, so the file is emptied by path.
    int rc = write ? ftruncate(fd, 0) : ::truncate(path.c_str(), 0);
    if (rc != 0) {
      FailErrno(path);
      close(fd);
      return INVALID_HANDLE_VALUE;
    }
  }

  auto file = std::make_shared<FileObject>();
  file->fd = fd;
  file->access = dwDesiredAccess;
  file->share = dwShareMode;
  file->dev = st.st_dev;
  file->ino = st.st_ino;
  file->path = path;
  // Regular files up to 1 MiB that no other handle may write while this one is open. Only
  // read-only handles qualify, so a handle that can write keeps its fd.
  if (!write && !(dwShareMode & FILE_SHARE_WRITE) && S_ISREG(st.st_mode) && st.st_size <= kReadAtOnce)
    TakeBytes(*file, static_cast<size_t>(st.st_size));
  HANDLE h = Register(file);
  const bool reportsExisting = dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS;
  // Set last, so that nothing done on the way leaves a stale error. CREATE_ALWAYS on an existing
  // file thus succeeds with ERROR_ALREADY_EXISTS.
  SetLastError(reportsExisting && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                     LPOVERLAPPED lpOverlapped) {
  // Cleared first, so each early failure below reports 0 bytes.
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
  auto file = FileOf(hFile);
  if (!file) return FALSE;
  if (!file->CanRead()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (nNumberOfBytesToRead > 0 && lpBuffer == nullptr) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  if (!SeekToOverlapped(*file, lpOverlapped)) return FailErrno(file->path);
  char* out = static_cast<char*>(lpBuffer);
  DWORD total = 0;
  if (file->held) {
    std::lock_guard<std::mutex> guard(file->positionLock);
    // A position beyond the end is brought back to it, or the unsigned subtraction below would
    // wrap. With 100 bytes, position 90 and a request for 20, total is 10 and the position becomes
    // 100.
    const uint64_t at = std::min(file->position, file->memorySize);
    total = static_cast<DWORD>(std::min<uint64_t>(file->memorySize - at, nNumberOfBytesToRead));
    if (total > 0) memcpy(out, file->memory + at, total);
    file->position = at + total;
  }
  // read may return less than asked, so it is repeated until the request is filled or the file
  // ends.
  while (!file->held && total < nNumberOfBytesToRead) {
    ssize_t n = read(file->fd, out + total, nNumberOfBytesToRead - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Bytes that arrived before the error are in the buffer and are still counted.
      if (lpNumberOfBytesRead) *lpNumberOfBytesRead = total;
      SetLastError(errno == EIO ? ERROR_READ_FAULT : ErrorFromErrno(errno, file->path));
      return FALSE;
    }
    // The end of the file is no error: the call returns TRUE with a smaller count, 0 when already
    // at the end.
    if (n == 0) break;
    total += static_cast<DWORD>(n);
  }
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = total;
  if (lpOverlapped) lpOverlapped->InternalHigh = total;
  return TRUE;
}

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                      LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
  auto file = FileOf(hFile);
  if (!file) return FALSE;
  // Also keeps held files out: neither OpenHeld nor TakeBytes yields a handle with write access,
  // so the fd below is valid.
  if (!file->CanWrite()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (nNumberOfBytesToWrite > 0 && lpBuffer == nullptr) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  if (!SeekToOverlapped(*file, lpOverlapped)) return FailErrno(file->path);
  const char* in = static_cast<const char*>(lpBuffer);
  DWORD total = 0;
  // write may accept only part of the data, so the rest is offered again from where it stopped.
  while (total < nNumberOfBytesToWrite) {
    ssize_t n = write(file->fd, in + total, nNumberOfBytesToWrite - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = total;
      SetLastError(errno == EIO ? ERROR_WRITE_FAULT : ErrorFromErrno(errno, file->path));
      return FALSE;
    }
    total += static_cast<DWORD>(n);
  }
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = total;
  if (lpOverlapped) lpOverlapped->InternalHigh = total;
  return TRUE;
}

DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod) {
  auto file = FileOf(hFile);
  if (!file) return INVALID_SET_FILE_POINTER;
  // Without the high half the distance is a signed 32-bit number, so -16 moves back. With it, both
  // halves are joined as raw bits: high -1 and low -16 give -16, but high 0 and low -16 give
  // 4294967280.
  int64_t distance =
      lpDistanceToMoveHigh
          ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*lpDistanceToMoveHigh)) << 32) |
                                 static_cast<uint32_t>(lDistanceToMove))
          : static_cast<int64_t>(lDistanceToMove);
  int64_t base;
  switch (dwMoveMethod) {
    case FILE_BEGIN:
      base = 0;
      break;
    case FILE_CURRENT:
      base = Position(*file);
      break;
    case FILE_END: {
      struct stat st;
      base = file->held ? static_cast<int64_t>(file->memorySize) : fstat(file->fd, &st) == 0 ? st.st_size : -1;
      break;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_SET_FILE_POINTER;
  }
  // Only a failed lseek or fstat gives -1 here, and errno still holds its reason.
  if (base < 0) {
    FailErrno(file->path);
    return INVALID_SET_FILE_POINTER;
  }
  int64_t target = base + distance;
  if (target < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  // A caller who passes no high half can only be given 32 bits, and 0xFFFFFFFF is the failure
  // value, so the largest position allowed is 0xFFFFFFFE. This is checked before the move, which
  // leaves the position unchanged on failure.
  if (!lpDistanceToMoveHigh && target > 0xFFFFFFFELL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (!MoveTo(*file, target)) {
    FailErrno(file->path);
    return INVALID_SET_FILE_POINTER;
  }
  const DWORD low = static_cast<DWORD>(target & 0xFFFFFFFF);
  if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = static_cast<LONG>(target >> 32);
  // With a high half, a low half of 0xFFFFFFFF is a valid position; NO_ERROR lets the caller tell
  // it from a failure.
  if (low == INVALID_SET_FILE_POINTER) SetLastError(NO_ERROR);
  return low;
}

DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  auto file = FileOf(hFile);
  if (!file) return INVALID_FILE_SIZE;
  struct stat st;
  if (!file->held && fstat(file->fd, &st) != 0) {
    FailErrno(file->path);
    return INVALID_FILE_SIZE;
  }
  const uint64_t size = file->held ? file->memorySize : static_cast<uint64_t>(st.st_size);
  if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
  const DWORD low = static_cast<DWORD>(size & 0xFFFFFFFF);
  // As in SetFilePointer, a low half equal to the failure value is told apart by the last error.
  if (low == INVALID_FILE_SIZE) SetLastError(NO_ERROR);
  return low;
}

BOOL WINAPI SetEndOfFile(HANDLE hFile) {
  auto file = FileOf(hFile);
  if (!file) return FALSE;
  if (!file->CanWrite()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Cuts or extends the file to the current position. lseek can be used directly because a handle
  // with write access has an fd.
  off_t at = lseek(file->fd, 0, SEEK_CUR);
  if (at < 0 || ftruncate(file->fd, at) != 0) return FailErrno(file->path);
  return TRUE;
}

BOOL WINAPI FlushFileBuffers(HANDLE hFile) {
  auto file = FileOf(hFile);
  if (!file) return FALSE;
  if (!file->CanWrite()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (fsync(file->fd) != 0) return FailErrno(file->path);
  return TRUE;
}

// Serves each kind of registered object, not just files; a file's own cleanup is in its
// destructor.
BOOL WINAPI CloseHandle(HANDLE hObject) {
  if (!Unregister(hObject)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
  const std::string path = PosixPath(lpFileName);
  MemoryFile held;
  struct stat st;
  // Directories are refused here, so that the error is the same whatever unlink would report for
  // one.
  if (Held(path, &held) || (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (unlink(path.c_str()) != 0) return FailErrno(path);
  Changed(path);
  return TRUE;
}

BOOL WINAPI MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
  if (lpExistingFileName == nullptr || lpNewFileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Comes before anything is touched, so an injected failure leaves both files as they were.
  if (ReplacementFault()) return FALSE;
  const std::string from = PosixPath(lpExistingFileName);
  const std::string to = PosixPath(lpNewFileName);
  MemoryFile held;
  // Neither name may be a held one: the source cannot be taken away, and a file moved onto the
  // target would be hidden, since held files are looked up first.
  if (Held(from, &held) || Held(to, &held)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  struct stat st;
  if (lstat(from.c_str(), &st) != 0) return FailErrno(from);
  // rename replaces an existing target silently, so without the flag the target has to be looked
  // for first.
  if (!(dwFlags & MOVEFILE_REPLACE_EXISTING)) {
    if (lstat(to.c_str(), &st) == 0) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return FALSE;
    }
  } else if (stat(to.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (rename(from.c_str(), to.c_str()) != 0) return FailErrno(to);
  if (dwFlags & MOVEFILE_WRITE_THROUGH) {
    // Make the new name itself durable: sync the directory that holds it.
    std::string::size_type slash = to.find_last_of('/');
    // "save.dat" gives ".", "/save.dat" gives "/" and "data/save.dat" gives "data".
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : to.substr(0, slash);
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The rename has already happened, so failing to open or sync the folder does not fail the
    // call.
    if (fd >= 0) {
      fsync(fd);
      close(fd);
    }
  }
  // Told only after the rename succeeded; the old name is now gone and the new one has new
  // contents.
  Changed(from);
  Changed(to);
  return TRUE;
}

DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) {
  if (lpFileName == nullptr || *lpFileName == '\0') {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  const std::string path = PosixPath(lpFileName);
  MemoryFile held;
  if (Held(path, &held)) return FILE_ATTRIBUTE_READONLY;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    FailErrno(path);
    return INVALID_FILE_ATTRIBUTES;
  }
  if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  // access asks whether this process may write the file, so the answer depends on the user as well
  // as on the file's mode.
  return access(path.c_str(), W_OK) == 0 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES) {
  if (lpPathName == nullptr || *lpPathName == '\0') {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  const std::string path = PosixPath(lpPathName);
  if (mkdir(path.c_str(), 0777) != 0) {
    // Handled apart from other errors, because callers commonly create a folder without checking
    // and accept ERROR_ALREADY_EXISTS.
    if (errno == EEXIST) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return FALSE;
    }
    return FailErrno(path);
  }
  return TRUE;
}

BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName) {
  const std::string path = PosixPath(lpPathName);
  if (rmdir(path.c_str()) != 0) {
    if (errno == ENOTDIR) {
      SetLastError(ERROR_DIRECTORY);
      return FALSE;
    }
    return FailErrno(path);
  }
  return TRUE;
}

DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
  std::string cwd(PATH_MAX, '\0');
  // ERANGE means only that the buffer is too small; it is doubled until the path fits.
  while (getcwd(&cwd[0], cwd.size()) == nullptr) {
    if (errno != ERANGE) {
      FailErrno(".");
      return 0;
    }
    cwd.resize(cwd.size() * 2);
  }
  cwd.resize(strlen(cwd.c_str()));
  // Counts the terminator, while the result on success does not: for "/home" a buffer that is too
  // small or null returns 6, a large enough one is filled and returns 5.
  const DWORD needed = static_cast<DWORD>(cwd.size() + 1);
  if (lpBuffer == nullptr || nBufferLength < needed) return needed;
  memcpy(lpBuffer, cwd.c_str(), needed);
  return needed - 1;
}

BOOL WINAPI SetCurrentDirectoryA(LPCSTR lpPathName) {
  const std::string path = PosixPath(lpPathName);
  if (path.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (chdir(path.c_str()) != 0) {
    // A path that names a file gets ERROR_DIRECTORY; other causes go through the general mapping.
    if (errno == ENOTDIR) {
      SetLastError(ERROR_DIRECTORY);
      return FALSE;
    }
    return FailErrno(path);
  }
  return TRUE;
}
