// An open file behind a file handle: a file of the file system (fd), or its bytes in memory.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <sys/types.h>

#include "KernelInternal.h"

namespace tsy::kernel {

struct FileObject : Object {
  ~FileObject() override;
  bool CanRead() const { return access & (GENERIC_READ | GENERIC_ALL); }
  bool CanWrite() const { return access & (GENERIC_WRITE | GENERIC_ALL); }

  int fd = -1;
  DWORD access = 0;
  DWORD share = 0;
  dev_t dev = 0;
  ino_t ino = 0;
  std::string path;

  // A file held in memory (fd is then -1): its bytes, and the handle's position in them. The bytes
  // are the backend's (kernel/FileHooks.h) or, for a small file read at once, the handle's own.
  bool held = false;
  const unsigned char* memory = nullptr;
  uint64_t memorySize = 0;
  std::shared_ptr<const std::vector<unsigned char>> owned;
  uint64_t position = 0;
  std::mutex positionLock;
};

}  // namespace tsy::kernel
