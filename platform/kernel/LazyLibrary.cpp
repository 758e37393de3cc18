/*
 * Loads the library once, on the first symbol lookup from any thread, and resolves names in it; a
 * failed load is remembered, not retried.
 */
#include "kernel/LazyLibrary.h"

#include <dlfcn.h>

#include "kernel/Trace.h"

namespace tsy::kernel {

void* LazyLibrary::Symbol(const char* name) {
  std::call_once(m_once, [this] {
    m_handle = dlopen(m_soname, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) tsy::Trace("library", "%s cannot be loaded: %s", m_soname, dlerror());
  });
  if (!m_handle) return nullptr;
  void* symbol = dlsym(m_handle, name);
  if (!symbol) tsy::Trace("library", "%s has no %s", m_soname, name);
  return symbol;
}

}  // namespace tsy::kernel
