// The SDL backend's presentation: idle cost, and a changed 100 x 100 area against the whole screen.
// Needs a display (for example Xvfb); run by hand: platform_present_bench. The path it measures is
// the one the display gives (the window surface without a GPU); TSY_SDL_PRESENT=renderer measures
// the renderer beside it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "gdi/GdiInternal.h"
#include "backend/sdl/SdlBackend.h"
#include "win32.h"

namespace {

double CpuSeconds() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Times this thread was woken: its voluntary context switches.
long Wakeups() {
  rusage u;
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_nvcsw;
}

LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ERASEBKGND) return 1;
  return DefWindowProcA(h, m, w, l);
}

tsy::user::Backend* Setup() {
  static tsy::user::Backend* backend = [] {
    tsy::user::Backend* b = tsy::backend::sdl::Start();
    if (!b) return b;
    tsy::user::SetBackend(b);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "BenchWindow";
    RegisterClassExA(&wc);
    HWND w = CreateWindowExA(0, "BenchWindow", "bench", WS_POPUP, 0, 0, 1024, 768, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(w, SW_SHOWNORMAL);
    return b;
  }();
  return backend;
}

// Runs the program's idle loop (peek, Sleep(10)) with nothing changing.
void Pump(std::chrono::milliseconds span) {
  auto end = std::chrono::steady_clock::now() + span;
  MSG msg;
  while (std::chrono::steady_clock::now() < end) {
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      GetMessageA(&msg, nullptr, 0, 0);
      DispatchMessageA(&msg);
    } else {
      Sleep(10);
    }
  }
}

void BM_IdleTenSeconds(benchmark::State& state) {
  if (!Setup()) {
    state.SkipWithError("no display");
    return;
  }
  Pump(std::chrono::milliseconds(1500));  // the first frames and the window settling
  for (auto _ : state) {
    auto before = tsy::backend::sdl::GetStats();
    double cpu = CpuSeconds();
    long wakeups = Wakeups();
    Pump(std::chrono::seconds(10));
    double used = CpuSeconds() - cpu;
    auto after = tsy::backend::sdl::GetStats();
    state.counters["cpu_percent_of_one_core"] = used / 10.0 * 100.0;
    state.counters["frames_presented"] = static_cast<double>(after.presents - before.presents);
    state.counters["wakeups_per_s"] = static_cast<double>(Wakeups() - wakeups) / 10.0;
  }
}
BENCHMARK(BM_IdleTenSeconds)->Iterations(1)->Unit(benchmark::kMillisecond);

void PresentArea(benchmark::State& state, RECT area) {
  tsy::user::Backend* b = Setup();
  if (!b) {
    state.SkipWithError("no display");
    return;
  }
  Pump(std::chrono::milliseconds(800));
  auto before = tsy::backend::sdl::GetStats();
  for (auto _ : state) {
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // past the refresh interval
    uint32_t* row = tsy::gdi::Screen().Row(area.top);
    row[area.left] ^= 0x010101;
    tsy::gdi::Screen().MarkDirty(area);
    state.ResumeTiming();
    b->Present();
  }
  auto after = tsy::backend::sdl::GetStats();
  state.counters["frames"] = static_cast<double>(after.presents - before.presents);
  state.counters["upload_us_per_frame"] =
      (after.uploadMicroseconds - before.uploadMicroseconds) / std::max<uint64_t>(1, after.presents - before.presents);
  state.counters["pixels_per_frame"] = static_cast<double>(after.uploadedPixels - before.uploadedPixels) /
                                       std::max<uint64_t>(1, after.presents - before.presents);
}

void BM_PresentChanged100x100(benchmark::State& state) { PresentArea(state, RECT{462, 334, 562, 434}); }
BENCHMARK(BM_PresentChanged100x100)->Iterations(200)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_PresentWholeScreen(benchmark::State& state) { PresentArea(state, RECT{0, 0, 1024, 768}); }
BENCHMARK(BM_PresentWholeScreen)->Iterations(200)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
