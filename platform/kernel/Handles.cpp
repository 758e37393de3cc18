/*
 * Keeps the process-wide table that turns handles into live objects, and translates errno values
 * into the last error that each thread sees for itself. Callers register an object, look it up by
 * handle while they work on it, and unregister it to end the handle; one mutex guards the table
 * throughout. A failed system call can go through FailErrno, which maps errno and stores the
 * result in thread-local state.
 */
#include <cerrno>
#include <mutex>
#include <unordered_map>

#include <sys/stat.h>

#include "KernelInternal.h"

namespace tsy::kernel {
namespace {

struct Registry {
  std::mutex lock;
  std::unordered_map<void*, std::shared_ptr<Object>> objects;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;  // outlives every static destructor
  return *registry;
}

thread_local DWORD t_lastError = 0;

}  // namespace

HANDLE Register(std::shared_ptr<Object> object, void* key) {
  // The address must be read before the move below empties object. An explicit key lets a handle
  // be another address, such as a memory block's data.
  if (key == nullptr) key = object.get();
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  r.objects[key] = std::move(object);
  return key;
}

// The returned shared_ptr keeps the object alive even if another thread unregisters the handle
// meanwhile.
std::shared_ptr<Object> Find(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  auto it = r.objects.find(handle);
  return it == r.objects.end() ? nullptr : it->second;
}

std::shared_ptr<Object> Unregister(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
  Registry& r = TheRegistry();
  // Declared outside the locked scope and handed to the caller, so a destructor that closes files
  // or waits for a file lock does not run while the table is locked.
  std::shared_ptr<Object> object;
  {
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.objects.find(handle);
    if (it == r.objects.end()) return nullptr;
    object = std::move(it->second);
    r.objects.erase(it);
  }
  return object;
}

std::vector<std::shared_ptr<Object>> AllObjects() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  std::vector<std::shared_ptr<Object>> all;
  all.reserve(r.objects.size());
  for (auto& entry : r.objects) all.push_back(entry.second);
  return all;
}

std::string PosixPath(LPCSTR path) {
  std::string p = path ? path : "";
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

static bool ParentExists(const std::string& path) {
  std::string::size_type slash = path.find_last_of('/');
  if (slash == std::string::npos) return true;
  // "/x" gives "/", because substr(0, 0) would be empty; "a/b" gives "a".
  std::string parent = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st;
  return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

DWORD ErrorFromErrno(int error, const std::string& path) {
  switch (error) {
    case 0:
      return ERROR_SUCCESS;
    case ENOENT:
      // For "a/b", a missing "a" gives ERROR_PATH_NOT_FOUND; an existing one gives
      // ERROR_FILE_NOT_FOUND.
      return ParentExists(path) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_FILE_EXISTS;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case EFBIG:
      return ERROR_HANDLE_DISK_FULL;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case EFAULT:
      return ERROR_NOACCESS;
    case EIO:
      return ERROR_GEN_FAILURE;
    case EWOULDBLOCK:
      return ERROR_LOCK_VIOLATION;
    case ELOOP:
      return ERROR_BAD_PATHNAME;
    default:
      return ERROR_GEN_FAILURE;
  }
}

BOOL FailErrno(const std::string& path) {
  SetLastError(ErrorFromErrno(errno, path));
  return FALSE;
}

}  // namespace tsy::kernel

DWORD WINAPI GetLastError(void) { return tsy::kernel::t_lastError; }

void WINAPI SetLastError(DWORD dwErrCode) { tsy::kernel::t_lastError = dwErrCode; }
