// The multimedia timer's lateness and CPU use, and the audio callback's time per buffer.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "backend/audio.h"
#include "backend/sdl/audio/SdlAudio.h"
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

// From a sound's play call to the callback that hands its first sample to the device, after a
// second and more of silence: on the backend's real device (SDL: SDL_AUDIODRIVER chooses, e.g.
// disk with SDL_DISKAUDIOFILE=/dev/null), kept open (arg 0) and at rest (arg 1: stopped during
// the silence, started again for the sound). The device's own buffer comes on top, alike for both.
namespace first_sample {

const tsy::audio::AudioDevice* g_real = nullptr;
tsy::audio::RenderCallback g_render = nullptr;
void* g_user = nullptr;
std::atomic<int64_t> g_playNs{0}, g_firstNs{0};
std::atomic<bool> g_intact{false};
std::atomic<int> g_rests{0};
std::atomic<int64_t> g_resumeNs{0};
constexpr float kFirst = 0.5f;

void Fill(void*, void* out, int frames) {
  const int64_t now = Now();
  g_render(g_user, out, frames);
  if (!g_playNs.load() || g_firstNs.load()) return;
  const float* f = static_cast<const float*>(out);
  for (int i = 0; i < 2 * frames; ++i) {
    if (f[i] != 0.0f) {
      g_intact = i == 0 && f[0] == float(kFirst * tsy::winmm::MixCore::kEffectGain);
      g_firstNs = now;
      return;
    }
  }
}
bool Open(const tsy::audio::StreamFormat& wanted, tsy::audio::StreamFormat* got) {
  return g_real->open(wanted, got) && got->sample == tsy::audio::SampleType::Float32;
}
void Start(tsy::audio::RenderCallback render, void* user) {
  g_render = render;
  g_user = user;
  g_real->start(&Fill, nullptr);
}
void Close() { g_real->close(); }
void Rest() {
  g_real->rest();
  ++g_rests;
}
bool Resume() {
  const int64_t start = Now();
  const bool ok = g_real->resume();
  g_resumeNs = Now() - start;
  return ok;
}
const tsy::audio::AudioDevice kOpen = {"kept open", &Open, &Start, &Close};
const tsy::audio::AudioDevice kResting = {"resting", &Open, &Start, &Close, &Rest, &Resume};

}  // namespace first_sample

void BM_FirstSampleAfterSilence(benchmark::State& state) {
  namespace fs = first_sample;
  const bool rest = state.range(0) != 0;
  tsy::backend::sdl::InstallAudio();
  fs::g_real = tsy::audio::GetAudioDevice();
  if (rest && (!fs::g_real->rest || !fs::g_real->resume)) {
    state.SkipWithError("the device does not rest");
    return;
  }
  tsy::audio::SetAudioDevice(rest ? &fs::kResting : &fs::kOpen);
  auto* mixer = new tsy::winmm::Mixer;  // never destroyed, as the process's one
  if (!mixer->EnsureOpen()) {
    state.SkipWithError("no audio device (SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null)");
    return;
  }
  // 10 ms of sound at the stream's rate, as the program's resources become.
  const int rate = mixer->Core()->Format().sampleRate;
  std::vector<unsigned char> wave = {'R', 'I', 'F', 'F', 0,  0, 0, 0, 'W', 'A', 'V', 'E',
                                     'f', 'm', 't', ' ', 16, 0, 0, 0, 1,   0,   1,   0};
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) wave.push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  u32(uint32_t(rate));
  u32(uint32_t(rate * 2));
  wave.insert(wave.end(), {2, 0, 16, 0, 'd', 'a', 't', 'a'});
  u32(uint32_t(rate / 100 * 2));
  for (int i = 0; i < rate / 100; ++i) wave.insert(wave.end(), {0x00, 0x40});  // 0.5
  const tsy::winmm::Sound* sound = mixer->Convert("tick", wave.data(), wave.size());
  std::vector<double> delays, calls, resumes;
  int intact = 0;
  for (auto _ : state) {
    for (int k = 0; k < 8; ++k) {
      // The silence: until the device rests (at rest), or as long (kept open).
      const int rests = fs::g_rests.load();
      std::this_thread::sleep_for(std::chrono::milliseconds(1100));
      while (rest && fs::g_rests.load() == rests) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::this_thread::sleep_for(std::chrono::milliseconds(5 + 13 * k));
      fs::g_firstNs = 0;
      const int64_t start = Now();
      fs::g_playNs = start;
      mixer->Play(sound);
      calls.push_back((Now() - start) / 1e3);
      while (!fs::g_firstNs.load()) std::this_thread::sleep_for(std::chrono::microseconds(200));
      delays.push_back((fs::g_firstNs.load() - start) / 1e6);
      intact += fs::g_intact.load();
      if (rest) resumes.push_back(fs::g_resumeNs.load() / 1e6);
      fs::g_playNs = 0;
    }
  }
  mixer->Close();
  tsy::audio::SetAudioDevice(nullptr);
  std::sort(delays.begin(), delays.end());
  std::sort(calls.begin(), calls.end());
  state.counters["median_ms"] = delays[delays.size() / 2];
  state.counters["worst_ms"] = delays.back();
  state.counters["play_call_us"] = calls.back();                      // the longest the caller waited in the call
  state.counters["intact"] = double(intact) / double(delays.size());  // first sample heard whole
  if (rest) {
    std::sort(resumes.begin(), resumes.end());
    state.counters["resume_ms"] = resumes[resumes.size() / 2];
  }
}
BENCHMARK(BM_FirstSampleAfterSilence)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
