// The headless backend: nothing is shown; waiting and waking work as with a real display.
#include "Headless.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "gdi/GdiInternal.h"

namespace tsy::backend::headless {

namespace {

// One mutex guards both the wake flag and the display record, so a driver thread may call Wake or
// Display while the program's thread sits in Wait.
class HeadlessBackend final : public tsy::user::Backend {
 public:
  void Wait(int timeoutMs) override {
    std::unique_lock<std::mutex> guard(lock_);
    // The flag carries the wake-up, not the notification: a Wake that came before this Wait ends
    // it at once, and a spurious wake-up goes on waiting.
    auto ready = [&] { return woken_; };
    if (timeoutMs < 0)
      wake_.wait(guard, ready);
    else
      wake_.wait_for(guard, std::chrono::milliseconds(timeoutMs), ready);
    // Cleared under the same lock, so several Wakes before this point count as one.
    woken_ = false;
  }
  void Wake() override {
    {
      std::lock_guard<std::mutex> guard(lock_);
      woken_ = true;
    }
    wake_.notify_all();
  }
  int Present() override {
    // The screen is the memory itself; only forget what changed.
    RECT r;
    tsy::gdi::Screen().TakeDirty(&r);
    // No later frame is due, so the result sets no time limit for the next wait.
    return -1;
  }
  bool SetDisplayMode(int width, int height, int bpp) override {
    std::lock_guard<std::mutex> guard(lock_);
    display_.taken = true;
    display_.width = width;
    display_.height = height;
    display_.bpp = bpp;
    return true;
  }
  void RestoreDisplayMode() override {
    std::lock_guard<std::mutex> guard(lock_);
    display_.taken = false;
  }
  void ShowMain(bool shown) override {
    std::lock_guard<std::mutex> guard(lock_);
    display_.mainShown = shown;
  }
  void Raise() override {
    std::lock_guard<std::mutex> guard(lock_);
    ++display_.raises;
  }
  void Minimize(bool minimized) override {
    std::lock_guard<std::mutex> guard(lock_);
    display_.minimized = minimized;
  }
  DisplayState Display() {
    std::lock_guard<std::mutex> guard(lock_);
    return display_;
  }

 private:
  std::mutex lock_;
  std::condition_variable wake_;
  bool woken_ = false;
  DisplayState display_{false, 0, 0, 0, false, false, 0};
};

HeadlessBackend& Instance() {
  // Never deleted, so a late Wake from another thread during exit still finds a live mutex.
  static HeadlessBackend* backend = new HeadlessBackend();
  return *backend;
}

}  // namespace

tsy::user::Backend& Backend() { return Instance(); }

DisplayState Display() { return Instance().Display(); }

}  // namespace tsy::backend::headless
