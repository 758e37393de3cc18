// The headless backend: the screen stays in memory and input comes from a driver (tests, the robot).
#pragma once

#include "user/UserInternal.h"

namespace tsy::backend::headless {

// The backend object; install it with tsy::user::SetBackend.
tsy::user::Backend& Backend();

// What the program asked of the display, for drivers and tests.
struct DisplayState {
  bool taken;
  int width, height, bpp;
  bool mainShown;
  bool minimized;
  int raises;
};
DisplayState Display();

}  // namespace tsy::backend::headless
