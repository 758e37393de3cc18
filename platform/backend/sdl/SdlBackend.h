// The SDL2 backend: one window showing the 1024 x 768 screen, its input, focus and presentation.
#pragma once

#include <cstdint>

#include "user/UserInternal.h"

namespace tsy::backend::sdl {

// Starts SDL's video and makes the (hidden) window; null with a message on standard error when that fails.
tsy::user::Backend* Start();
// Before Start: the program's full-screen request shows an ordinary, resizable 1024 x 768 window instead.
void SetWindowed(bool windowed);
// Closes the window and SDL's video.
void Stop();

// Presentation counts, for benchmarks and tests.
struct Stats {
  uint64_t presents;
  uint64_t uploadedPixels;
  double uploadMicroseconds;  // time spent uploading into the texture
};
Stats GetStats();

// How the screen lies in the window's drawable (pixels), and the drawable's size.
struct Layout {
  int outputWidth, outputHeight;
  // The screen's rectangle in the drawable. With a box shown alone it reaches past the drawable's
  // edges (x and y negative): whatever draws it must clip to the drawable.
  int x, y, width, height;
  bool integerScale;
};
Layout CurrentLayout();
// The layout for a drawable of that size (pure; used by tests).
Layout ComputeLayout(int outputWidth, int outputHeight);
// The same when the drawable shows only that part of the screen (a box shown alone).
Layout ComputeLayout(int outputWidth, int outputHeight, const RECT& part);
// A drawable point mapped back to the screen, clamped to it.
void MapToScreen(const Layout& layout, double px, double py, int* x, int* y);

}  // namespace tsy::backend::sdl
