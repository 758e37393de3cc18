// An audio device whose open waits until the test lets it go; the test renders by hand.
#pragma once

#include <condition_variable>
#include <mutex>

#include "backend/audio.h"

namespace gated {

struct State {
  std::mutex lock;
  std::condition_variable changed;
  bool released = false;
  bool opening = false;  // open has been called and waits
  int opens = 0;
  int closes = 0;
  tsy::audio::RenderCallback render = nullptr;
  void* user = nullptr;
};

// A static inside an inline function is one object for the whole program, so the device functions
// and a test in another source file share the same state.
inline State& S() {
  static State state;
  return state;
}

inline bool Open(const tsy::audio::StreamFormat& wanted, tsy::audio::StreamFormat* got) {
  std::unique_lock<std::mutex> lock(S().lock);
  S().opening = true;
  S().changed.notify_all();
  // The wait gives up the lock while it sleeps, so Release can take it. The flag stays set: a
  // Release that comes first is not lost, and later opens pass straight through.
  S().changed.wait(lock, [] { return S().released; });
  ++S().opens;
  *got = wanted;
  return true;
}

inline void Start(tsy::audio::RenderCallback render, void* user) {
  std::lock_guard<std::mutex> lock(S().lock);
  S().render = render;
  S().user = user;
}

// Clearing render under the lock lets a test that checks it under the same lock avoid calling a
// closed stream.
inline void Close() {
  std::lock_guard<std::mutex> lock(S().lock);
  ++S().closes;
  S().render = nullptr;
}

inline const tsy::audio::AudioDevice kDevice = {"gated", &Open, &Start, &Close};

inline void WaitUntilOpening() {
  std::unique_lock<std::mutex> lock(S().lock);
  S().changed.wait(lock, [] { return S().opening; });
}

inline void Release() {
  {
    std::lock_guard<std::mutex> lock(S().lock);
    S().released = true;
  }
  S().changed.notify_all();
}

}  // namespace gated
