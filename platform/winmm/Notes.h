// One line on standard error for each reason the layer's sound stays silent.
#pragma once

namespace tsy::winmm {

// Writes "winmm: " and the formatted text once per distinct text.
void Note(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

}  // namespace tsy::winmm
