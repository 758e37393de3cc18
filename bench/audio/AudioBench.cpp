// The multimedia timer's lateness and CPU use, and the audio callback's time per buffer.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "winmm/Mixer.h"
#include "winmm/Synth.h"
#include "tsy_winmm.h"

namespace {

int64_t Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t ThreadCpu() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

struct Lateness {
  int64_t start = 0;
  int64_t firstDue = 0;
  int64_t lastNow = 0;
  std::vector<int64_t> late;  // ns after each callback's due moment
  size_t wanted = 0;
  int64_t offGrid = 0;  // due moments not a whole number of periods after the first
  int64_t wakeups = 0;  // batches: callbacks more than 0.2 ms after the one before
  int64_t cpuFirst = 0, cpuLast = 0;
  std::atomic<bool> done{false};
};

void CALLBACK OnTick(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  auto* l = reinterpret_cast<Lateness*>(user);
  if (l->done) return;
  int64_t now = Now();
  int64_t due = tsy::winmm::TimerCallbackDueNs();
  if (l->late.empty()) l->firstDue = due;
  if (due - l->firstDue != int64_t(l->late.size()) * 1000000) ++l->offGrid;
  if (l->late.empty() || now - l->lastNow > 200000) ++l->wakeups;
  l->lastNow = now;
  l->late.push_back(now - due);
  if (l->late.size() == 1) l->cpuFirst = ThreadCpu();
  if (l->late.size() == l->wanted) {
    l->cpuLast = ThreadCpu();
    l->done = true;
  }
}

// TSY_TIMER_SECONDS sets the length of the run (60 by default; 600 to look for drift). The timer
// runs its 1 ms periods in batches: lateness is against each callback's own due moment.
void BM_TimerLateness(benchmark::State& state) {
  const char* env = std::getenv("TSY_TIMER_SECONDS");
  const int seconds = env ? std::max(1, std::atoi(env)) : 60;
  for (auto _ : state) {
    Lateness l;
    l.wanted = size_t(seconds) * 1000;
    l.late.reserve(l.wanted);
    timeBeginPeriod(1);
    l.start = Now();
    UINT id = timeSetEvent(1, 0, OnTick, reinterpret_cast<DWORD_PTR>(&l), TIME_PERIODIC);
    while (!l.done) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    timeKillEvent(id);
    timeEndPeriod(1);
    std::vector<int64_t> sorted = l.late;
    std::sort(sorted.begin(), sorted.end());
    state.counters["median_us"] = sorted[sorted.size() / 2] / 1e3;
    state.counters["p99_us"] = sorted[sorted.size() * 99 / 100] / 1e3;
    state.counters["worst_us"] = sorted.back() / 1e3;
    // Due moments off the grid: the timer drifted or skipped (a stall of more than 100 periods).
    state.counters["off_grid"] = double(l.offGrid);
    state.counters["wakeups_per_s"] = double(l.wakeups) / seconds;
    state.counters["first_call_us"] = (l.firstDue - l.start - 1000000) / 1e3;  // the thread's start
    // The thread's CPU for its periods, batching included.
    state.counters["cpu_pct"] = 100.0 * double(l.cpuLast - l.cpuFirst) / (double(l.late.size() - 1) * 1e6);
  }
}
BENCHMARK(BM_TimerLateness)->Iterations(1)->Unit(benchmark::kSecond);

// One 512-frame buffer at 48 kHz (10.7 ms of sound) with 16 notes sounding and a sound effect on top.
void BM_AudioCallback(benchmark::State& state) {
  tsy::winmm::BuiltinSynth synth;
  if (!synth.LoadNow("/usr/share/sounds/sf2/FluidR3_GM.sf2", 48000)) {
    state.SkipWithError("no SoundFont");
    return;
  }
  tsy::audio::StreamFormat format;
  tsy::winmm::MixCore core(format, &synth);
  tsy::winmm::Sound effect;
  effect.samples.assign(2 * 48000 * 100, 0.1f);
  core.Play(&effect);
  int64_t now = 0;
  for (int n = 0; n < 16; ++n) synth.Post(uint32_t(0x90 | (n % 9)) | uint32_t(48 + n) << 8 | 90u << 16, 0);
  std::vector<float> out(2 * 512);
  for (auto _ : state) {
    core.Render(out.data(), 512, now);
    now += 10666667;
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_AudioCallback)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
