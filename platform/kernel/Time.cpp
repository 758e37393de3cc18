// Sleeping and the millisecond clocks.
#include <chrono>
#include <thread>

#include <time.h>

#include "tsy_kernel.h"
#include "tsy_winmm.h"

namespace {

DWORD MillisecondsSinceBoot() {
  struct timespec ts;
  clock_gettime(CLOCK_BOOTTIME, &ts);
  const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<DWORD>(ms);
}

}  // namespace

void WINAPI Sleep(DWORD dwMilliseconds) {
  if (dwMilliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  if (dwMilliseconds == INFINITE) {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}

DWORD WINAPI GetTickCount(void) { return MillisecondsSinceBoot(); }

DWORD WINAPI timeGetTime(void) { return MillisecondsSinceBoot(); }
