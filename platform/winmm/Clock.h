// The one clock of the layer's sound part: timer deadlines, message times and the audio stream.
#pragma once

#include <cstdint>

namespace tsy::winmm {

// CLOCK_MONOTONIC in nanoseconds.
int64_t MonotonicNs();

// The moment the timer callback running on this thread was due (MonotonicNs); 0 outside a timer
// callback. A late timer thread runs its callbacks after this moment.
int64_t TimerCallbackDueNs();

// The longest a periodic timer's period waits for its batch: how late a callback runs at best.
constexpr int64_t kTimerBatchNs = 20000000;
// When a message sent now is to be heard: the due moment of the timer callback sending it, or now.
inline int64_t MessageDueNs() {
  const int64_t due = TimerCallbackDueNs();
  return due ? due : MonotonicNs();
}

}  // namespace tsy::winmm
