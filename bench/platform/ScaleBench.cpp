// The window-surface path's scaler on its own (no display): the whole 1024 x 768 screen and a
// changed 100 x 100 area, at the 1.25 scale of a 1280 x 1024 display and at a whole 2.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "backend/sdl/ScreenScaler.h"

namespace {

constexpr int kW = 1024, kH = 768;

struct Case {
  int outW, outH, x, y, w, h;
  bool nearest;
};
const Case kCases[] = {{1280, 1024, 0, 32, 1280, 960, false}, {2048, 1536, 0, 0, 2048, 1536, true}};

void Run(benchmark::State& state, int left, int top, int right, int bottom) {
  const Case& c = kCases[state.range(0)];
  std::vector<uint32_t> src(static_cast<size_t>(kW) * kH);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFFu;
  std::vector<uint32_t> dst(static_cast<size_t>(c.outW) * c.outH);
  tsy::backend::sdl::ScreenScaler scaler;
  scaler.Configure(kW, kH, c.x, c.y, c.w, c.h, c.nearest, c.outW, c.outH);
  int dx, dy, dw, dh;
  for (auto _ : state) {
    scaler.Scale(src.data(), kW, left, top, right, bottom, dst.data(), c.outW, &dx, &dy, &dw, &dh);
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(dw) * dh);
}

void BM_ScaleWholeScreen(benchmark::State& state) { Run(state, 0, 0, kW, kH); }
void BM_ScaleChanged100(benchmark::State& state) { Run(state, 400, 300, 500, 400); }

}  // namespace

// Argument: 0 = 1280 x 1024 (bilinear), 1 = 2048 x 1536 (nearest).
BENCHMARK(BM_ScaleWholeScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleChanged100)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
