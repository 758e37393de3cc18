// Kernel objects behind handles, shared by the kernel part's files.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tsy_kernel.h"

namespace tsy::kernel {

// Every handle the kernel part gives out is the key of a live object here.
struct Object {
  virtual ~Object() = default;
};

// Registers an object under its own address (or under key when given); returns the handle.
HANDLE Register(std::shared_ptr<Object> object, void* key = nullptr);
// The live object of that handle, or null when the handle is stale or of another kind.
std::shared_ptr<Object> Find(HANDLE handle);
template <class T>
std::shared_ptr<T> FindAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(Find(handle));
}
// Removes the handle; returns the object it held (null when none).
std::shared_ptr<Object> Unregister(HANDLE handle);

// Every live object, for checks across handles (share modes).
std::vector<std::shared_ptr<Object>> AllObjects();

// The program's path with backslashes as separators.
std::string PosixPath(LPCSTR path);
// The system's error number for errno after an operation on path.
DWORD ErrorFromErrno(int error, const std::string& path);
// Sets the last error from errno and returns false.
BOOL FailErrno(const std::string& path);
// The directory of this account's named objects: $XDG_RUNTIME_DIR when it exists, else "tsy-<uid>" in the
// temporary directory ($TMPDIR, else /tmp), made on first use. Checked on every call: it must be a directory
// of this user with mode 0700 (the fallback one not a symbolic link); otherwise false, with the reason in why.
bool RuntimeDirectory(std::string* dir, std::string* why);
// Opens a file of that directory (made with mode 0600 under O_CREAT) without following a symbolic link;
// only a plain file of this user is accepted. -1 with errno and the reason in why otherwise.
int OpenNamedFile(const std::string& path, int flags, std::string* why);
// One line on stderr for a named object that could not be made (each line once per process).
void ReportNamedObjectFailure(const std::string& line);
// A kernel object name made safe for a file name.
std::string SafeName(LPCSTR name);

// Serializes, between all processes of the user, the making and the removal of
// named objects, so that "exists" and "first" are decided one at a time.
class NamedObjectGuard {
 public:
  NamedObjectGuard();
  ~NamedObjectGuard();
  NamedObjectGuard(const NamedObjectGuard&) = delete;
  NamedObjectGuard& operator=(const NamedObjectGuard&) = delete;

 private:
  int m_fd;
};

}  // namespace tsy::kernel
