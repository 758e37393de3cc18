// File mappings and views; named sections shared between processes.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileObject.h"
#include "KernelInternal.h"

using namespace tsy::kernel;

namespace {

const uint64_t kGranularity = 65536;

struct MappingObject : Object {
  ~MappingObject() override {
    if (fd >= 0) close(fd);
    if (lockFd >= 0) {
      // The last holder of a named section removes it.
      NamedObjectGuard guard;
      if (flock(lockFd, LOCK_EX | LOCK_NB) == 0) {
        unlink(memoryPath.c_str());
        unlink(lockPath.c_str());
      }
      close(lockFd);  // drops this process's hold
    }
  }
  int fd = -1;
  const unsigned char* memory = nullptr;                    // a section of a file held in memory (fd is then -1)
  std::shared_ptr<const std::vector<unsigned char>> owned;  // those bytes, when they are a handle's own
  int lockFd = -1;                                          // a shared flock while this process holds the named section
  std::string lockPath;
  std::string memoryPath;
  uint64_t size = 0;
  DWORD protect = 0;
};

struct View {
  void* base;
  size_t length;
  std::shared_ptr<MappingObject> mapping;  // a view keeps its section alive
  bool inMemory = false;                   // not mapped: the held file's bytes, or a copy of them
  bool copied = false;
};

struct Views {
  std::mutex lock;
  std::unordered_multimap<const void*, View> views;  // views of a held file's bytes may share a base
};

Views& TheViews() {
  static Views* views = new Views;
  return *views;
}

HANDLE Fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

// A named section lives while some process holds a shared lock on its lock file.
// The first holder (the one that gets the exclusive lock) makes the memory anew;
// the guard keeps that decision and the removal by the last holder apart.
// Gives a section file its blocks now: a sparse file on a full disk would map, then end the
// process with SIGBUS at the first write. Sets errno on failure.
bool ReserveSize(int fd, uint64_t size) {
  const int rc = posix_fallocate(fd, 0, static_cast<off_t>(size));
  if (rc == 0) return true;
  if (rc != EOPNOTSUPP && rc != EINVAL) {
    errno = rc;
    return false;
  }
  return ftruncate(fd, static_cast<off_t>(size)) == 0;  // a file system without allocation
}

HANDLE CreateNamedSection(LPCSTR lpName, uint64_t size, DWORD protect) {
  auto failed = [&](const std::string& why, DWORD error) {
    ReportNamedObjectFailure("named section \"" + std::string(lpName) + "\" not made: " + why);
    return Fail(error);
  };
  const std::string safe = SafeName(lpName);
  if (safe.size() > 200) return Fail(ERROR_FILENAME_EXCED_RANGE);
  // Both files live in the runtime directory, so that directory is the whole namespace
  // of named objects (as it is for mutexes).
  std::string dir, why;
  if (!RuntimeDirectory(&dir, &why)) return failed(why, ERROR_ACCESS_DENIED);
  const std::string lockPath = dir + "/tsy-section-" + safe + ".lock";
  const std::string memoryPath = dir + "/tsy-section-" + safe + ".mem";

  NamedObjectGuard guard;
  int lockFd = OpenNamedFile(lockPath, O_RDWR | O_CREAT, &why);
  if (lockFd < 0) return failed(why, ErrorFromErrno(errno, lockPath));
  bool existed;
  int fd;
  if (flock(lockFd, LOCK_EX | LOCK_NB) == 0) {
    existed = false;
    unlink(memoryPath.c_str());
    fd = OpenNamedFile(memoryPath, O_RDWR | O_CREAT | O_EXCL, &why);
    if (fd >= 0 && !ReserveSize(fd, size)) {
      why = memoryPath + ": " + std::strerror(errno);
      close(fd);
      fd = -1;
    }
    const int saved = errno;
    flock(lockFd, LOCK_SH);
    errno = saved;
  } else {
    existed = true;
    while (flock(lockFd, LOCK_SH) != 0 && errno == EINTR) {
    }
    fd = OpenNamedFile(memoryPath, O_RDWR | O_CREAT, &why);
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0 && static_cast<uint64_t>(st.st_size) < size) {
      if (!ReserveSize(fd, size)) {
        why = memoryPath + ": " + std::strerror(errno);
        close(fd);
        fd = -1;
      }
    }
    if (fd >= 0 && fstat(fd, &st) == 0) size = static_cast<uint64_t>(st.st_size);
  }
  if (fd < 0) {
    const DWORD error = ErrorFromErrno(errno, memoryPath);
    close(lockFd);
    return failed(why, error);
  }
  auto mapping = std::make_shared<MappingObject>();
  mapping->fd = fd;
  mapping->lockFd = lockFd;
  mapping->lockPath = lockPath;
  mapping->memoryPath = memoryPath;
  mapping->size = size;
  mapping->protect = protect;
  HANDLE h = Register(mapping);
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

}  // namespace

HANDLE WINAPI CreateFileMappingA(HANDLE hFile, LPSECURITY_ATTRIBUTES, DWORD flProtect, DWORD dwMaximumSizeHigh,
                                 DWORD dwMaximumSizeLow, LPCSTR lpName) {
  const DWORD protect = flProtect & 0xFF;
  if (protect != PAGE_READONLY && protect != PAGE_READWRITE && protect != PAGE_WRITECOPY)
    return Fail(ERROR_INVALID_PARAMETER);
  uint64_t size = (static_cast<uint64_t>(dwMaximumSizeHigh) << 32) | dwMaximumSizeLow;

  if (hFile == INVALID_HANDLE_VALUE) {
    if (size == 0) return Fail(ERROR_INVALID_PARAMETER);
    if (lpName && *lpName) return CreateNamedSection(lpName, size, protect);
    int fd = memfd_create("tsy-section", MFD_CLOEXEC);
    if (fd < 0) return Fail(ErrorFromErrno(errno, ""));
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
      close(fd);
      return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    auto mapping = std::make_shared<MappingObject>();
    mapping->fd = fd;
    mapping->size = size;
    mapping->protect = protect;
    HANDLE h = Register(mapping);
    SetLastError(ERROR_SUCCESS);
    return h;
  }

  auto file = FindAs<FileObject>(hFile);
  if (!file) return Fail(ERROR_INVALID_HANDLE);
  if (!file->CanRead() || (protect == PAGE_READWRITE && !file->CanWrite())) return Fail(ERROR_ACCESS_DENIED);
  struct stat st;
  if (!file->held && fstat(file->fd, &st) != 0) return Fail(ErrorFromErrno(errno, file->path));
  const uint64_t fileSize = file->held ? file->memorySize : static_cast<uint64_t>(st.st_size);
  if (size == 0) {
    if (fileSize == 0) return Fail(ERROR_FILE_INVALID);
    size = fileSize;
  } else if (size > fileSize) {
    if (protect != PAGE_READWRITE) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    if (ftruncate(file->fd, static_cast<off_t>(size)) != 0) return Fail(ErrorFromErrno(errno, file->path));
  }
  if (file->held) {
    auto mapping = std::make_shared<MappingObject>();
    mapping->memory = file->memory;
    mapping->owned = file->owned;
    mapping->size = size;
    mapping->protect = protect;
    HANDLE h = Register(mapping);
    SetLastError(ERROR_SUCCESS);
    return h;
  }
  int fd = dup(file->fd);
  if (fd < 0) return Fail(ErrorFromErrno(errno, file->path));
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  auto mapping = std::make_shared<MappingObject>();
  mapping->fd = fd;
  mapping->size = size;
  mapping->protect = protect;
  HANDLE h = Register(mapping);
  SetLastError(ERROR_SUCCESS);
  return h;
}

LPVOID WINAPI MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                            DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap) {
  auto mapping = FindAs<MappingObject>(hFileMappingObject);
  if (!mapping) return Fail(ERROR_INVALID_HANDLE);
  const bool copy = dwDesiredAccess == FILE_MAP_COPY;
  const bool write = !copy && (dwDesiredAccess & FILE_MAP_WRITE);
  if (!copy && !(dwDesiredAccess & (FILE_MAP_READ | FILE_MAP_WRITE))) return Fail(ERROR_INVALID_PARAMETER);
  if (write && mapping->protect != PAGE_READWRITE) return Fail(ERROR_ACCESS_DENIED);
  const uint64_t offset = (static_cast<uint64_t>(dwFileOffsetHigh) << 32) | dwFileOffsetLow;
  if (offset % kGranularity != 0) return Fail(ERROR_MAPPED_ALIGNMENT);
  if (offset >= mapping->size) return Fail(ERROR_ACCESS_DENIED);
  uint64_t length = dwNumberOfBytesToMap ? dwNumberOfBytesToMap : mapping->size - offset;
  if (length > mapping->size - offset) return Fail(ERROR_ACCESS_DENIED);

  if (mapping->memory) {
    // A held file: its own bytes to read, a copy to change.
    void* base = const_cast<unsigned char*>(mapping->memory + offset);
    if (copy) {
      base = std::malloc(static_cast<size_t>(length));
      if (!base) return Fail(ERROR_NOT_ENOUGH_MEMORY);
      std::memcpy(base, mapping->memory + offset, static_cast<size_t>(length));
    }
    Views& v = TheViews();
    std::lock_guard<std::mutex> guard(v.lock);
    v.views.emplace(base, View{base, static_cast<size_t>(length), mapping, true, copy});
    return base;
  }
  const int prot = (write || copy) ? PROT_READ | PROT_WRITE : PROT_READ;
  void* base = mmap(nullptr, static_cast<size_t>(length), prot, copy ? MAP_PRIVATE : MAP_SHARED, mapping->fd,
                    static_cast<off_t>(offset));
  if (base == MAP_FAILED) return Fail(errno == ENOMEM ? ERROR_NOT_ENOUGH_MEMORY : ERROR_ACCESS_DENIED);
  Views& v = TheViews();
  std::lock_guard<std::mutex> guard(v.lock);
  v.views.emplace(base, View{base, static_cast<size_t>(length), mapping});
  return base;
}

BOOL WINAPI UnmapViewOfFile(LPCVOID lpBaseAddress) {
  View view;
  {
    Views& v = TheViews();
    std::lock_guard<std::mutex> guard(v.lock);
    auto it = v.views.find(lpBaseAddress);
    if (it == v.views.end()) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    view = std::move(it->second);
    v.views.erase(it);
  }
  if (!view.inMemory)
    munmap(view.base, view.length);
  else if (view.copied)
    std::free(view.base);
  return TRUE;
}
