// The layer's diagnostics: one line "channel: text" on standard error for each reason it does less than
// asked (no font, no sound, no printer, no window), and detail lines for the channels TSY_TRACE names.
#pragma once

namespace tsy {

// Writes the line whole, also when several threads write at once.
void Trace(const char* channel, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// True when TSY_TRACE lists the channel (comma-separated, or "all"): its detail lines are wanted.
bool Tracing(const char* channel);

}  // namespace tsy
