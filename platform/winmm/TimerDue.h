// What the multimedia timer tells the rest of the layer about the callback running now.
#pragma once

#include <cstdint>

namespace tsy::winmm {

// The moment the timer callback running on this thread was due (CLOCK_MONOTONIC nanoseconds);
// 0 outside a timer callback. A late timer thread runs its callbacks after this moment.
int64_t TimerCallbackDueNs();

}  // namespace tsy::winmm
