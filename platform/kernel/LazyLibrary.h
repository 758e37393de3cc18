// A shared library loaded when one of its functions is first called, not when the program starts
// (the start then maps fewer libraries). TSY_LAZY defines a function the library's own header
// declares as a call into the library; without the library it returns the given failure value, and
// one line on standard error says why.
#pragma once

#include <mutex>

namespace tsy::kernel {

class LazyLibrary {
 public:
  // soname: the name the library is loaded by (for example "libcups.so.2").
  explicit constexpr LazyLibrary(const char* soname) : m_soname(soname) {}
  // The function's address in the library, loading it first; null when either is missing.
  void* Symbol(const char* name);

 private:
  const char* m_soname;
  std::once_flag m_once;
  void* m_handle = nullptr;
};

}  // namespace tsy::kernel

#define TSY_LAZY(library, R, name, params, args, failure)                             \
  extern "C" R name params {                                                          \
    using Function = R(*) params;                                                     \
    static const Function real = reinterpret_cast<Function>((library).Symbol(#name)); \
    return real ? real args : (failure);                                              \
  }

#define TSY_LAZY_VOID(library, name, params, args)                                    \
  extern "C" void name params {                                                       \
    using Function = void(*) params;                                                  \
    static const Function real = reinterpret_cast<Function>((library).Symbol(#name)); \
    if (real) real args;                                                              \
  }
