// Sleeping and the millisecond clocks.
#include <atomic>
#include <chrono>
#include <thread>

#include <time.h>

#include "SleepHook.h"
#include "tsy_kernel.h"
#include "tsy_winmm.h"

namespace {

// Atomic, so SetSleepHook can change it on one thread while Sleep reads it on another. Null means
// no hook.
std::atomic<tsy::kernel::SleepHook> g_sleepHook{nullptr};

// CLOCK_BOOTTIME also counts time spent suspended. The cast keeps the low 32 bits, so the value
// wraps to 0 after about 49.7 days.
DWORD MillisecondsSinceBoot() {
  struct timespec ts;
  clock_gettime(CLOCK_BOOTTIME, &ts);
  const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<DWORD>(ms);
}

}  // namespace

void tsy::kernel::SetSleepHook(SleepHook hook) { g_sleepHook.store(hook); }

void WINAPI Sleep(DWORD dwMilliseconds) {
  if (dwMilliseconds != 0 && dwMilliseconds != INFINITE) {
    // Read once, so the pointer tested is the pointer called even if the hook is changed in
    // between.
    tsy::kernel::SleepHook hook = g_sleepHook.load();
    if (hook && hook(dwMilliseconds)) return;
  }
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
