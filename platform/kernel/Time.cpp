// Sleeping and the millisecond clocks.
#include <atomic>
#include <chrono>
#include <thread>

#include <time.h>

#include "SleepHook.h"
#include "tsy_kernel.h"
#include "tsy_winmm.h"

namespace {

std::atomic<tsy::kernel::BeforeSleep> g_beforeSleep{nullptr};

DWORD MillisecondsSinceBoot() {
  struct timespec ts;
  clock_gettime(CLOCK_BOOTTIME, &ts);
  const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<DWORD>(ms);
}

}  // namespace

void tsy::kernel::SetBeforeSleep(BeforeSleep hook) { g_beforeSleep.store(hook); }

void tsy::kernel::RunBeforeSleep() {
  if (BeforeSleep hook = g_beforeSleep.load()) hook();
}

void WINAPI Sleep(DWORD dwMilliseconds) {
  if (dwMilliseconds != 0) tsy::kernel::RunBeforeSleep();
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
