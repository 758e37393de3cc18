/*
 * Drives the multimedia timer calls with real callbacks and checks when they run, when they stop
 * and which arguments are refused. Each test passes the address of a local object as the user
 * value; the callback writes its observations there and the test polls them through WaitFor. Those
 * objects live on the test's stack, so a periodic timer has to be killed before its test returns.
 * The flags and counters are atomic because they are written and read while the timer is running.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "winmm/Clock.h"
#include "tsy_winmm.h"

namespace {

struct Probe {
  std::atomic<int> calls{0};
  std::atomic<bool> inside{false};
  std::atomic<UINT> lastId{0};
  int sleepMs = 0;
  bool killSelf = false;
  // 1234 stands for "no kill tried yet": the self-kill test waits until the value changes.
  std::atomic<MMRESULT> selfKill{1234};
};

void CALLBACK Tick(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  auto* p = reinterpret_cast<Probe*>(user);
  p->inside = true;
  p->lastId = id;
  ++p->calls;
  // Sleeping while inside is true widens the window in which a kill from the test meets a running
  // callback.
  if (p->sleepMs) std::this_thread::sleep_for(std::chrono::milliseconds(p->sleepMs));
  if (p->killSelf) p->selfKill = timeKillEvent(id);
  p->inside = false;
}

// Gives up after 2000 sleeps of at least 1 ms without reporting it, so callers check the condition
// again afterwards.
void WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(MultimediaTimer, KillWaitsForARunningCallback) {
  Probe p;
  p.sleepMs = 30;
  UINT id = timeSetEvent(1, 0, Tick, reinterpret_cast<DWORD_PTR>(&p), TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  WaitFor([&] { return p.inside.load(); });
  ASSERT_TRUE(p.inside);
  EXPECT_EQ(timeKillEvent(id), MMSYSERR_NOERROR);
  EXPECT_FALSE(p.inside);  // the callback had finished when the kill returned
  int calls = p.calls;
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(p.calls, calls);
  EXPECT_EQ(p.lastId, id);
  EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
}

TEST(MultimediaTimer, KillFromItsOwnCallbackDoesNotWait) {
  Probe p;
  p.killSelf = true;
  UINT id = timeSetEvent(1, 0, Tick, reinterpret_cast<DWORD_PTR>(&p), TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  WaitFor([&] { return p.selfKill != 1234; });
  EXPECT_EQ(p.selfKill, MMSYSERR_NOERROR);
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The timer is periodic, yet the kill made inside the first call leaves no second one.
  EXPECT_EQ(p.calls, 1);
  EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
}

struct Dues {
  std::atomic<int> count{0};
  int64_t at[20] = {};
};

void NoteDue(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  auto* d = reinterpret_cast<Dues*>(user);
  // The count before the increment is the slot, so calls 1 to 20 fill at[0] to at[19] and later
  // calls are only counted.
  if (d->count < 20) d->at[d->count] = tsy::winmm::TimerCallbackDueNs();
  ++d->count;
  if (d->count == 3) std::this_thread::sleep_for(std::chrono::milliseconds(5));  // late for the next ones
}

TEST(MultimediaTimer, CallbacksKnowWhenTheyWereDue) {
  Dues d;
  UINT id = timeSetEvent(2, 0, NoteDue, reinterpret_cast<DWORD_PTR>(&d), TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  WaitFor([&] { return d.count >= 20; });
  timeKillEvent(id);
  ASSERT_GE(d.count, 20);
  // Due times stay exactly 2 ms (2,000,000 ns) apart even after the 5 ms sleep in the third call,
  // which outlasts two periods.
  for (int i = 1; i < 20; ++i) EXPECT_EQ(d.at[i] - d.at[i - 1], 2000000) << i;
  // Outside a callback the due time reads as 0.
  EXPECT_EQ(tsy::winmm::TimerCallbackDueNs(), 0);
}

TEST(MultimediaTimer, OneShotAndArguments) {
  Probe p;
  UINT id = timeSetEvent(2, 0, Tick, reinterpret_cast<DWORD_PTR>(&p), TIME_ONESHOT);
  ASSERT_NE(id, 0u);
  WaitFor([&] { return p.calls > 0; });
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(p.calls, 1);
  EXPECT_EQ(timeSetEvent(0, 0, Tick, 0, TIME_PERIODIC), 0u);
  EXPECT_EQ(timeSetEvent(1, 0, nullptr, 0, TIME_PERIODIC), 0u);

  TIMECAPS caps{};
  EXPECT_EQ(timeGetDevCaps(&caps, sizeof caps), TIMERR_NOERROR);
  EXPECT_EQ(caps.wPeriodMin, 1u);
  EXPECT_EQ(timeGetDevCaps(&caps, 4), TIMERR_STRUCT);
  EXPECT_EQ(timeBeginPeriod(0), TIMERR_NOCANDO);
  EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
  EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
  EXPECT_EQ(timeEndPeriod(1), TIMERR_NOCANDO);
}

}  // namespace
