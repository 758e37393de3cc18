// The multimedia timer: one thread per timer. Short periods run in batches: the thread wakes once
// the periods of a batch have come due and runs their callbacks one after another, each knowing
// the moment it was due, so a 1 ms period costs fifty wake-ups a second instead of a thousand.
#include <errno.h>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "Clock.h"
#include "tsy_winmm.h"

namespace {

constexpr UINT kPeriodMin = 1;
constexpr UINT kPeriodMax = 1000000;
// A periodic timer more than this many periods behind skips ahead instead of catching up.
constexpr int64_t kMaxCatchUp = 100;

struct Timer {
  UINT id = 0;
  UINT delay = 0;
  bool periodic = false;
  LPTIMECALLBACK callback = nullptr;
  DWORD_PTR user = 0;
  std::thread thread;
  std::mutex lock;
  pthread_cond_t wake;  // on the monotonic clock: the wait reads no clock of its own
  bool killed = false;
  int64_t firstDeadline = 0;

  Timer() {
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(&wake, &attr);
    pthread_condattr_destroy(&attr);
  }
  ~Timer() { pthread_cond_destroy(&wake); }
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
};

// Never destroyed: a global object's destructor may still kill a timer while the process ends.
struct Registry {
  std::mutex lock;
  std::map<UINT, std::shared_ptr<Timer>> timers;
  UINT nextId = 1;
  int periods = 0;  // raised periods in force (only counted)
};
Registry& R() {
  static Registry* registry = new Registry;
  return *registry;
}

thread_local Timer* t_currentTimer = nullptr;
thread_local int64_t t_callbackDue = 0;

void Run(std::shared_ptr<Timer> timer) {
  t_currentTimer = timer.get();
  prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
  sched_param param{};
  param.sched_priority = 10;
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);  // only where allowed

  const int64_t period = static_cast<int64_t>(timer->delay) * 1000000;
  // The thread wakes this long after the first period of a batch was due.
  const int64_t gather = timer->periodic ? std::max<int64_t>(0, tsy::winmm::kTimerBatchNs - period) : 0;
  int64_t deadline = timer->firstDeadline;
  for (;;) {
    {
      // A kill wakes the condition variable and ends the wait at once.
      std::lock_guard<std::mutex> lock(timer->lock);
      const int64_t wake = deadline + gather;
      const timespec until{static_cast<time_t>(wake / 1000000000), static_cast<long>(wake % 1000000000)};
      while (!timer->killed && pthread_cond_timedwait(&timer->wake, timer->lock.native_handle(), &until) != ETIMEDOUT) {
      }
      if (timer->killed) break;
    }
    int64_t now = tsy::winmm::MonotonicNs();
    if (now - deadline > kMaxCatchUp * period) deadline += ((now - deadline) / period) * period;
    bool killed = false;
    while (deadline <= now) {
      t_callbackDue = deadline;
      timer->callback(timer->id, 0, timer->user, 0, 0);
      t_callbackDue = 0;
      deadline += period;
      std::lock_guard<std::mutex> lock(timer->lock);
      killed = timer->killed;
      if (killed || !timer->periodic) break;
    }
    if (killed || !timer->periodic) break;
  }
  std::lock_guard<std::mutex> lock(R().lock);
  auto it = R().timers.find(timer->id);
  if (it != R().timers.end() && it->second == timer) {
    // A one-shot timer that fired, or a timer killed from its own callback: nobody joins it.
    if (timer->thread.joinable()) timer->thread.detach();
    R().timers.erase(it);
  }
}

}  // namespace

int64_t tsy::winmm::MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t tsy::winmm::TimerCallbackDueNs() { return t_callbackDue; }

MMRESULT WINAPI timeGetDevCaps(LPTIMECAPS ptc, UINT cbtc) {
  if (!ptc || cbtc < sizeof(TIMECAPS)) return TIMERR_STRUCT;
  ptc->wPeriodMin = kPeriodMin;
  ptc->wPeriodMax = kPeriodMax;
  return TIMERR_NOERROR;
}

MMRESULT WINAPI timeBeginPeriod(UINT uPeriod) {
  if (uPeriod < kPeriodMin || uPeriod > kPeriodMax) return TIMERR_NOCANDO;
  std::lock_guard<std::mutex> lock(R().lock);
  ++R().periods;
  return TIMERR_NOERROR;
}

MMRESULT WINAPI timeEndPeriod(UINT uPeriod) {
  if (uPeriod < kPeriodMin || uPeriod > kPeriodMax) return TIMERR_NOCANDO;
  std::lock_guard<std::mutex> lock(R().lock);
  if (R().periods == 0) return TIMERR_NOCANDO;
  --R().periods;
  return TIMERR_NOERROR;
}

MMRESULT WINAPI timeSetEvent(UINT uDelay, UINT /*uResolution*/, LPTIMECALLBACK fptc, DWORD_PTR dwUser, UINT fuEvent) {
  if (!fptc || uDelay < kPeriodMin || uDelay > kPeriodMax) return 0;
  if (fuEvent & (TIME_CALLBACK_EVENT_SET | TIME_CALLBACK_EVENT_PULSE)) return 0;
  auto timer = std::make_shared<Timer>();
  timer->delay = uDelay;
  timer->periodic = (fuEvent & TIME_PERIODIC) != 0;
  timer->callback = fptc;
  timer->user = dwUser;
  // A timer set from a timer callback continues that callback's grid: a song that restarts from its
  // last period does not move by how late the batch ran.
  const int64_t due = t_callbackDue ? t_callbackDue : tsy::winmm::MonotonicNs();
  timer->firstDeadline = due + static_cast<int64_t>(uDelay) * 1000000;
  std::lock_guard<std::mutex> lock(R().lock);
  do {
    timer->id = R().nextId++;
  } while (timer->id == 0 || R().timers.count(timer->id));
  R().timers[timer->id] = timer;
  try {
    timer->thread = std::thread(Run, timer);
  } catch (...) {
    R().timers.erase(timer->id);
    return 0;
  }
  return timer->id;
}

MMRESULT WINAPI timeKillEvent(UINT uTimerID) {
  std::shared_ptr<Timer> timer;
  std::thread thread;
  {
    std::lock_guard<std::mutex> lock(R().lock);
    auto it = R().timers.find(uTimerID);
    if (it == R().timers.end()) return MMSYSERR_INVALPARAM;
    timer = it->second;
    R().timers.erase(it);
    if (t_currentTimer == timer.get()) {
      // From the timer's own callback: it ends when the callback returns.
      if (timer->thread.joinable()) timer->thread.detach();
    } else {
      thread = std::move(timer->thread);
    }
  }
  {
    std::lock_guard<std::mutex> lock(timer->lock);
    timer->killed = true;
  }
  pthread_cond_broadcast(&timer->wake);
  if (thread.joinable()) thread.join();  // waits for a running callback
  return TIMERR_NOERROR;
}
