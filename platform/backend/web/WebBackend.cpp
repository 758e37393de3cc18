// The web backend. Present converts the changed part of the screen into RGBA in shared memory and
// marks it; the page copies it to the canvas at its next animation frame. Input arrives in a ring in
// shared memory; the page bumps a futex word after each event.
#include "WebBackend.h"

#include <emscripten.h>
#include <emscripten/threading.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cmath>
#include <map>
#include <sched.h>
#include <vector>

#include "gdi/GdiInternal.h"

namespace tsy::backend::web {

namespace {

constexpr int kW = tsy::gdi::kScreenWidth;
constexpr int kH = tsy::gdi::kScreenHeight;
constexpr int kSlots = 512;

// Layout known to the page (tessaly.js): 32-bit words.
struct Shared {
  std::atomic<int32_t> frameLock;  // 0 free, 1 the program writes, 2 the page reads
  int32_t frameSerial;
  int32_t x, y, w, h;               // what changed since the page last copied (w = 0: nothing)
  std::atomic<int32_t> frameAsked;  // 1 while the page has been told of a frame it has not copied yet
  std::atomic<int32_t> inputWake;   // futex word: bumped by every input and every Wake
  std::atomic<int32_t> inputWrite;  // written by the page
  int32_t inputRead;                // the program's own
  int32_t input[kSlots][5];
  uint8_t rgba[kW * kH * 4];
};
static_assert(offsetof(Shared, frameAsked) == 24 && offsetof(Shared, inputRead) == 36 && offsetof(Shared, input) == 40,
              "the words tessaly.js reads");

class WebBackend final : public tsy::user::Backend {
 public:
  WebBackend() : shared_(new Shared()) {
    MAIN_THREAD_EM_ASM({ Module["tessalyPage"].attachScreen($0, $1, $2, $3); }, shared_, offsetof(Shared, input),
                       kSlots, offsetof(Shared, rgba));
  }

  void Poll() override { Drain(); }

  void Wait(int timeoutMs) override {
    int32_t seen = shared_->inputWake.load();
    if (Drain()) return;
    emscripten_futex_wait(&shared_->inputWake, static_cast<uint32_t>(seen),
                          timeoutMs < 0 ? INFINITY : static_cast<double>(timeoutMs));
    Drain();
  }

  void Wake() override {
    shared_->inputWake.fetch_add(1);
    emscripten_futex_wake(&shared_->inputWake, INT_MAX);
  }

  int Present() override {
    RECT d;
    if (!tsy::gdi::Screen().TakeDirty(&d) || d.right <= d.left || d.bottom <= d.top) return -1;
    int32_t free = 0;
    while (!shared_->frameLock.compare_exchange_weak(free, 1)) {
      free = 0;
      sched_yield();
    }
    for (int y = d.top; y < d.bottom; ++y) {
      const uint32_t* src = tsy::gdi::Screen().Row(y);
      uint8_t* dst = shared_->rgba + (static_cast<size_t>(y) * kW + d.left) * 4;
      for (int x = d.left; x < d.right; ++x, dst += 4) {
        uint32_t p = src[x];
        dst[0] = static_cast<uint8_t>(p >> 16);
        dst[1] = static_cast<uint8_t>(p >> 8);
        dst[2] = static_cast<uint8_t>(p);
        dst[3] = 255;
      }
    }
    if (shared_->w > 0) {
      int right = std::max(shared_->x + shared_->w, static_cast<int>(d.right));
      int bottom = std::max(shared_->y + shared_->h, static_cast<int>(d.bottom));
      shared_->x = std::min(shared_->x, static_cast<int32_t>(d.left));
      shared_->y = std::min(shared_->y, static_cast<int32_t>(d.top));
      shared_->w = right - shared_->x;
      shared_->h = bottom - shared_->y;
    } else {
      shared_->x = d.left;
      shared_->y = d.top;
      shared_->w = d.right - d.left;
      shared_->h = d.bottom - d.top;
    }
    ++shared_->frameSerial;
    shared_->frameLock.store(0);
    // The page draws only when told, at its next animation frame.
    if (shared_->frameAsked.exchange(1) == 0) MAIN_THREAD_ASYNC_EM_ASM({ Module["tessalyPage"].frameReady(); });
    return -1;
  }

  // The canvas is the display: taking it changes nothing (full screen is the page's, on request).
  bool SetDisplayMode(int, int, int) override { return true; }
  void RestoreDisplayMode() override {}

  void SetCursorImage(const tsy::user::CursorImage* image, bool visible) override {
    // The page makes a CSS cursor of a copy that lives as long as the program.
    const std::vector<uint32_t>* pixels = nullptr;
    if (image) {
      auto found = cursors_.find(image);
      if (found == cursors_.end()) found = cursors_.emplace(image, image->pixels).first;
      pixels = &found->second;
    }
    MAIN_THREAD_ASYNC_EM_ASM({ Module["tessalyPage"].setCursor($0, $1, $2, $3, $4, $5); },
                             pixels ? pixels->data() : nullptr, image ? image->width : 0, image ? image->height : 0,
                             image ? image->hotX : 0, image ? image->hotY : 0, visible && image ? 1 : 0);
  }

  void ShowMain(bool shown) override {
    HWND main = tsy::user::MainWindow();
    char title[256] = "";
    if (shown && main) GetWindowTextA(main, title, sizeof title);
    std::string copy = title;
    titles_.push_back(copy);
    MAIN_THREAD_ASYNC_EM_ASM({ Module["tessalyPage"].showMain($0, UTF8ToString($1)); }, shown ? 1 : 0,
                             titles_.back().c_str());
  }

  void Raise() override {
    MAIN_THREAD_ASYNC_EM_ASM({ window.focus(); });
  }

 private:
  // Moves the page's input into the message queue; true when there was any.
  bool Drain() {
    using namespace tsy::user;
    bool any = false;
    int32_t end = shared_->inputWrite.load();
    while (shared_->inputRead != end) {
      const int32_t* e = shared_->input[shared_->inputRead % kSlots];
      switch (static_cast<Input>(e[0])) {
        case Input::Move:
          PostMouseMove(e[1], e[2]);
          break;
        case Input::Button: {
          MouseButton b = e[1] == 0 ? MouseButton::Left : e[1] == 2 ? MouseButton::Right : MouseButton::Middle;
          PostMouseButtonAt(b, e[2] != 0, e[3], e[4]);
          break;
        }
        case Input::Key:
          PostKey(static_cast<UINT>(e[1]), e[2] != 0);
          break;
        case Input::Activate:
          PostAppActivation(e[1] != 0);
          break;
        case Input::Close:
          PostCloseRequest();
          break;
      }
      ++shared_->inputRead;
      any = true;
    }
    return any;
  }

  Shared* shared_;
  std::map<const tsy::user::CursorImage*, std::vector<uint32_t>> cursors_;
  std::vector<std::string> titles_;
};

}  // namespace

tsy::user::Backend* Start() {
  static WebBackend* backend = new WebBackend();
  return backend;
}

}  // namespace tsy::backend::web
