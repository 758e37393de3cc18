// Composing the page: a whole-page render and one drag step, each beside memcpy of the same bytes and beside
// the two passes Render falls back to (the background copied first, then each sprite drawn over it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/AnimDoc.h"
#include "graphics/AnimView.h"

namespace {

const int kPageW = 844, kPageH = 588, kSticker = 96;

// A round sticker: magenta outside the circle.
CSprite* MakeSticker(int serial, int x, int y) {
  POINT p{x, y};
  CSprite* s = new CSprite(serial, serial, &p);
  s->Create(kSticker, kSticker);
  for (int j = 0; j < kSticker; ++j)
    for (int i = 0; i < kSticker; ++i) {
      BYTE* px = s->GetPixelAddress(i, j);
      int dx = i - kSticker / 2, dy = j - kSticker / 2;
      bool inside = dx * dx + dy * dy < (kSticker / 2) * (kSticker / 2);
      px[0] = inside ? BYTE(i) : 0xFF;
      px[1] = inside ? BYTE(j) : 0x00;
      px[2] = inside ? BYTE(serial * 10) : 0xFF;
    }
  s->SetDefaultColourKey();
  return s;
}

struct Page {
  Page() : view(kNoAnimViewLinks) {
    view.SetDocument(&doc);
    doc.SetView(&view);
    CDIB* background = new CDIB(kPageW, kPageH);
    for (int y = 0; y < kPageH; ++y) std::memset(background->GetPixelAddress(0, y), y & 0xFF, kPageW * 3);
    doc.SetBackground(nullptr, background);
    const int corners[4][3] = {{0, 0, 1}, {836, 0, 2}, {0, 580, 3}, {836, 580, 4}};
    for (int k = 0; k < 4; ++k) {
      CFramedSprite* c = new CFramedSprite(100 + k, 0);
      c->Create(32, 8);
      std::memset(c->GetBits(), 0x40, c->GetImageSize());
      c->SetDefaultColourKey();
      c->SetColumns(4);
      c->SetRows(1);
      c->SetColumn(k);
      c->MoveTo(corners[k][0], corners[k][1]);
      c->SetDepth(corners[k][2]);
      doc.GetSpriteList().Insert(c);
    }
    for (int n = 0; n < 20; ++n) {
      CSprite* s = MakeSticker(n, 20 + (n % 5) * 160, 20 + (n / 5) * 140);
      doc.GetSpriteList().Insert(s);
      top = s;
    }
    // The dragged sticker lies half over a neighbour.
    top->MoveTo(top->GetX() - 60, top->GetY() - 40);
    view.Update(nullptr);
  }
  CAnimDoc doc;
  CAnimView view;
  CSprite* top = nullptr;
};

// The background copied first, then each sprite drawn over it, bottom first.
void RenderTwoPasses(Page& page, const RECT& rect) {
  CDIB* buffer = page.view.GetBuffer();
  CDIB* background = page.doc.GetBackground();
  RECT c;
  background->GetRect(&c);
  IntersectRect(&c, &c, &rect);
  background->Blit(buffer, c.left, c.top, c.right - c.left, c.bottom - c.top, c.left, c.top, COLOUR_KEY_NONE);
  CSpriteList& list = page.doc.GetSpriteList();
  for (CSprite* s = list.Last(); s; s = list.Prev()) s->Draw(buffer, &c);
}

// Render must give the bytes of the two passes, from the same bytes before: the whole page, then the drag
// step's rectangles. Checked once.
void CheckSameBytes(Page& page) {
  CDIB* buffer = page.view.GetBuffer();
  BYTE* bits = buffer->GetBits();
  const size_t size = buffer->GetImageSize();
  auto check = [&](const RECT& r) {
    const std::vector<BYTE> before(bits, bits + size);
    page.view.Render(&r);
    const std::vector<BYTE> rendered(bits, bits + size);
    std::copy(before.begin(), before.end(), bits);
    RenderTwoPasses(page, r);
    if (!std::equal(rendered.begin(), rendered.end(), bits)) {
      std::fprintf(stderr, "graphics_bench: Render differs from the two passes in {%d, %d, %d, %d}\n", int(r.left),
                   int(r.top), int(r.right), int(r.bottom));
      std::exit(1);
    }
  };
  std::memset(bits, 0x5A, size);
  check(RECT{0, 0, kPageW, kPageH});
  for (int step : {5, -5, 5}) {
    page.top->MoveTo(page.top->GetX() + step, page.top->GetY());
    check(page.view.GetDirtyRects().front());
    page.view.Update(nullptr);
  }
}

Page& ThePage() {
  static Page page;
  static bool checked = false;
  if (!checked) {
    checked = true;
    CheckSameBytes(page);
  }
  return page;
}

size_t PageBytes() { return size_t(CDIB::Stride(kPageW)) * kPageH; }

// Render as the view does it, or as the two passes.
void ViewRender(Page& page, const RECT& rect) { page.view.Render(&rect); }

template <void (*Render)(Page&, const RECT&)>
void RenderPage(benchmark::State& state) {
  Page& page = ThePage();
  RECT whole{0, 0, kPageW, kPageH};
  for (auto _ : state) {
    Render(page, whole);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * PageBytes());
}

void BM_RenderPage(benchmark::State& state) { RenderPage<ViewRender>(state); }
BENCHMARK(BM_RenderPage);

void BM_RenderPageTwoPasses(benchmark::State& state) { RenderPage<RenderTwoPasses>(state); }
BENCHMARK(BM_RenderPageTwoPasses);

void Memcpy(benchmark::State& state, size_t bytes) {
  std::vector<BYTE> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}

void BM_MemcpyPage(benchmark::State& state) { Memcpy(state, PageBytes()); }
BENCHMARK(BM_MemcpyPage);

// Drag step: the sticker moves by 5 pixels, its old and new rectangles merge, and that area is rendered.
template <void (*Render)(Page&, const RECT&)>
void DragSteps(benchmark::State& state) {
  Page& page = ThePage();
  page.view.Update(nullptr);
  int step = 5;
  for (auto _ : state) {
    page.top->MoveTo(page.top->GetX() + step, page.top->GetY());
    step = -step;
    Render(page, page.view.GetDirtyRects().front());
    benchmark::ClobberMemory();
  }
  const RECT& r = page.view.GetDirtyRects().front();
  state.counters["rects"] = static_cast<double>(page.view.GetDirtyRects().size());
  state.counters["width"] = r.right - r.left;
  state.counters["height"] = r.bottom - r.top;
  page.view.Update(nullptr);
}

void BM_DragStep(benchmark::State& state) { DragSteps<ViewRender>(state); }
BENCHMARK(BM_DragStep);

void BM_DragStepTwoPasses(benchmark::State& state) { DragSteps<RenderTwoPasses>(state); }
BENCHMARK(BM_DragStepTwoPasses);

void BM_MemcpyDragArea(benchmark::State& state) { Memcpy(state, size_t(kSticker + 5) * kSticker * 3); }
BENCHMARK(BM_MemcpyDragArea);

// The same step with the copy of that area to the screen, as the idle update does it.
void BM_DragStepWithCopy(benchmark::State& state) {
  Page& page = ThePage();
  int step = 5;
  for (auto _ : state) {
    page.top->MoveTo(page.top->GetX() + step, page.top->GetY());
    step = -step;
    page.view.Update(nullptr);
  }
}
BENCHMARK(BM_DragStepWithCopy);

}  // namespace

BENCHMARK_MAIN();
