// An open file behind a file handle.
#pragma once

#include <string>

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
};

}  // namespace tsy::kernel
