// Mutexes; a named one is an flock lock file shared between processes.
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "KernelInternal.h"

using namespace tsy::kernel;

namespace {

// One per mutex object of this process; every handle to it shares it.
struct MutexCore {
  ~MutexCore() {
    if (lockFd >= 0) {
      // The last handle in the holding process: the object ends, and so does its file.
      NamedObjectGuard guard;
      // Unlinking and closing happen under the guard, so no other process can open the file
      // between these steps and then lock one that no longer has a name.
      unlink(lockPath.c_str());
      close(lockFd);
    }
  }
  std::mutex lock;
  std::condition_variable released;
  std::thread::id owner;
  int count = 0;
  int lockFd = -1;  // held with an exclusive flock while the object exists here
  std::string lockPath;
  std::string name;
};

struct MutexObject : Object {
  std::shared_ptr<MutexCore> core;
};

struct Names {
  std::mutex lock;
  // Weak references let a core end with its last handle; an expired entry stays in the map until
  // the same name is created again.
  std::unordered_map<std::string, std::weak_ptr<MutexCore>> cores;  // by lock file
};

Names& TheNames() {
  static Names* names = new Names;
  return *names;
}

void TakeOwnership(MutexCore& core) {
  core.owner = std::this_thread::get_id();
  core.count = 1;
}

}  // namespace

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCSTR lpName) {
  auto object = std::make_shared<MutexObject>();
  bool existed = false;
  if (lpName && *lpName) {
    Names& names = TheNames();
    // Held through lookup and creation, so two threads asking for the same name cannot each make a
    // core.
    std::lock_guard<std::mutex> guard(names.lock);
    std::string dir, why;
    if (!RuntimeDirectory(&dir, &why)) {
      ReportNamedObjectFailure("named mutex \"" + std::string(lpName) + "\" not made: " + why);
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    const std::string path = dir + "/tsy-mutex-" + SafeName(lpName) + ".lock";
    // Null both for a name not seen before and for one whose core has ended; either way a new core
    // is made.
    std::shared_ptr<MutexCore> core = names.cores[path].lock();
    if (core) {
      existed = true;
    } else {
      NamedObjectGuard namedGuard;
      int fd = OpenNamedFile(path, O_RDWR | O_CREAT, &why);
      if (fd < 0) {
        // Computed before reporting, which could change errno.
        const DWORD error = ErrorFromErrno(errno, path);
        ReportNamedObjectFailure("named mutex \"" + std::string(lpName) + "\" not made: " + why);
        SetLastError(error);
        return nullptr;
      }
      core = std::make_shared<MutexCore>();
      core->name = lpName;
      if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        core->lockFd = fd;  // ours until the last handle closes or the process ends
        core->lockPath = path;
      } else {
        // Without a lockFd the core's destructor leaves the file alone, as it belongs to the
        // holding process.
        close(fd);  // another process has it
        existed = true;
      }
      names.cores[path] = core;
    }
    object->core = core;
  } else {
    object->core = std::make_shared<MutexCore>();
  }
  // The request for initial ownership is ignored when the mutex already existed; the caller learns
  // this from ERROR_ALREADY_EXISTS, although the handle is valid.
  if (bInitialOwner && !existed) TakeOwnership(*object->core);
  HANDLE h = Register(object);
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

BOOL WINAPI ReleaseMutex(HANDLE hMutex) {
  auto object = FindAs<MutexObject>(hMutex);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  MutexCore& core = *object->core;
  std::lock_guard<std::mutex> guard(core.lock);
  if (core.count == 0 || core.owner != std::this_thread::get_id()) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  // Only the outermost release clears the owner and wakes a waiter. One wakeup is enough, because
  // just one thread can take the mutex.
  if (--core.count == 0) {
    core.owner = std::thread::id();
    core.released.notify_one();
  }
  return TRUE;
}

// Accepts mutex handles only. The local shared_ptr keeps the core alive during the wait, even if
// the handle is unregistered meanwhile.
DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  auto object = FindAs<MutexObject>(hHandle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  MutexCore& core = *object->core;
  std::unique_lock<std::mutex> guard(core.lock);
  const auto me = std::this_thread::get_id();
  // The owner passes too, so a thread that waits again on its own mutex does not block itself.
  auto available = [&] { return core.count == 0 || core.owner == me; };
  if (dwMilliseconds == INFINITE) {
    // A timeout of 0 takes the other branch, which tests the condition and returns WAIT_TIMEOUT
    // without sleeping if another thread owns the mutex.
    core.released.wait(guard, available);
  } else if (!core.released.wait_for(guard, std::chrono::milliseconds(dwMilliseconds), available)) {
    return WAIT_TIMEOUT;
  }
  if (core.count == 0) {
    TakeOwnership(core);
  } else {
    // A nested wait by the owner: count goes from 1 to 2, and two ReleaseMutex calls are needed to
    // free it.
    ++core.count;
  }
  return WAIT_OBJECT_0;
}
