// Global memory blocks: fixed ones are their own address, movable ones a handle.
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "KernelInternal.h"

using namespace tsy::kernel;

namespace {

struct GlobalBlock : Object {
  ~GlobalBlock() override { free(data); }
  void* data = nullptr;
  SIZE_T size = 0;
  bool moveable = false;
  int locks = 0;
  std::mutex lock;
};

}  // namespace

HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
  auto block = std::make_shared<GlobalBlock>();
  // A request for zero bytes still allocates one, since malloc(0) may return null and would look
  // like exhausted memory; size keeps the requested 0.
  block->data = (uFlags & GMEM_ZEROINIT) ? calloc(1, dwBytes ? dwBytes : 1) : malloc(dwBytes ? dwBytes : 1);
  if (!block->data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  block->size = dwBytes;
  block->moveable = uFlags & GMEM_MOVEABLE;
  // A fixed block is registered under its data pointer, so the handle can be used as memory
  // directly; a movable one goes under the object's address and needs GlobalLock.
  return Register(block, block->moveable ? nullptr : block->data);
}

HGLOBAL WINAPI GlobalFree(HGLOBAL hMem) {
  if (hMem == nullptr) return nullptr;
  // The type check comes first, so a handle of another kind is refused without being removed.
  if (!FindAs<GlobalBlock>(hMem) || !Unregister(hMem)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return hMem;
  }
  return nullptr;
}

LPVOID WINAPI GlobalLock(HGLOBAL hMem) {
  auto block = FindAs<GlobalBlock>(hMem);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(block->lock);
  if (block->moveable) ++block->locks;
  return block->data;
}

BOOL WINAPI GlobalUnlock(HGLOBAL hMem) {
  auto block = FindAs<GlobalBlock>(hMem);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(block->lock);
  if (!block->moveable) return TRUE;
  if (block->locks == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  // Reaching zero returns FALSE with NO_ERROR. After two locks, the first unlock returns TRUE, the
  // second FALSE with NO_ERROR, and a third FALSE with ERROR_NOT_LOCKED.
  if (--block->locks > 0) return TRUE;
  SetLastError(NO_ERROR);
  return FALSE;
}

SIZE_T WINAPI GlobalSize(HGLOBAL hMem) {
  auto block = FindAs<GlobalBlock>(hMem);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return block->size;
}
