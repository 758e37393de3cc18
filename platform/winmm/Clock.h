// The one clock of the layer's sound part: timer deadlines, message times and the audio stream.
#pragma once

#include <cstdint>

namespace tsy::winmm {

// CLOCK_MONOTONIC in nanoseconds.
int64_t MonotonicNs();

// The moment the timer callback running on this thread was due (MonotonicNs); 0 outside a timer
// callback. A late timer thread runs its callbacks after this moment.
int64_t TimerCallbackDueNs();

}  // namespace tsy::winmm
